// labels: unit
// Names through Qt's texts: every byte comes back, and a text tells whether it carries such bytes.
#include "platform/qtext.h"

#include <gtest/gtest.h>

TEST(QText, EveryByteComesBack) {
  const std::string cases[] = {"", "plain.gif", "中文名.avi", "caf\xe9.avi", "\xff\xfe\x80", "\xed\xa0\x80 surrogate",
                               "\xc0\xaf overlong", "mixed \xe4\xb8\xad\xff end", "cut \xe4\xb8"};
  for (const std::string& s : cases) {
    EXPECT_EQ(win::StdStr(win::QStr(s)), s);
    EXPECT_EQ(win::LocalFileOf(win::UrlOfLocalFile("/tmp/" + s)), "/tmp/" + s);
    EXPECT_EQ(win::CarriesBytes(win::QStr(s)), win::QStr(s) != QString::fromUtf8(s)) << s;
  }
  EXPECT_EQ(win::QStr("中文名"), QString::fromUtf8("中文名"));
}
