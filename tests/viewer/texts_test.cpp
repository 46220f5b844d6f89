// labels: unit
// Texts the viewer makes without its window: the picture path from its command line, the page
// that shows a picture, its language table.
#include <gtest/gtest.h>

#include "runtime/resources.h"
#include "viewer/frmMain.h"
#include "viewer/mdlLumtak.h"

namespace {

// A quoted path ends at its closing quote and is trimmed; an unquoted line is taken whole unless a
// quote follows, and then only its first word is taken. An unclosed quote yields "", and a quote
// inside a word is dropped.
TEST(ViewerCommandLine, TakesOnePathQuotedOrWhole) {
  struct Case { const char* command; const char* path; };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"/tmp/a.gif", "/tmp/a.gif"},
      {"  /tmp/a.gif  ", "/tmp/a.gif"},
      {"\"/tmp/my pics/a b.gif\"", "/tmp/my pics/a b.gif"},
      {"\"/tmp/my pics/a b.gif\" --more \"x y\"", "/tmp/my pics/a b.gif"},
      {"\" /tmp/a.gif \"", "/tmp/a.gif"},
      {"/tmp/my pics/a b.gif", "/tmp/my pics/a b.gif"},
      {"/tmp/a.gif \"quoted word\"", "/tmp/a.gif"},
      {"/tmp/my pics/a.gif \"x\"", "/tmp/my"},
      {"\"/tmp/no closing quote.gif", ""},
      {"/tmp/a\"b.gif", "/tmp/ab.gif"},
      // A name from an old disk keeps its bytes that are not UTF-8.
      {"\"/tmp/old pics/caf\xe9 \xff.gif\" x", "/tmp/old pics/caf\xe9 \xff.gif"},
      {"/tmp/caf\xe9.gif", "/tmp/caf\xe9.gif"},
  };
  for (const Case& c : cases) EXPECT_EQ(lumtak::PicPathFromCommand(c.command), c.path) << c.command;
}

// Only '%' becomes %25; '#', '&', '<' and spaces pass through unchanged.
TEST(ViewerPage, OneImageOnABlackOrWhitePageWithOnlyPercentEscaped) {
  const std::string tail = " leftMargin=0 topMargin=0 scroll=no oncontextmenu='return false' "
                           "onselectstart='return false' ondragstart='return false' "
                           "onerror='return true'><img src=\"";
  EXPECT_EQ(lumtak::PicturePage("/p/100% #1 & <b>.gif", 0),
            "about:<html><style>body{border:0}</style><body bgcolor=black" + tail +
                "/p/100%25 #1 & <b>.gif\" border=0></img></body></html>");
  // Any colour but black gives a white page.
  for (int32_t colour : {0xFFFFFF, 1, 0x808080})
    EXPECT_EQ(lumtak::PicturePage("/a%%.gif", colour),
              "about:<html><style>body{border:0}</style><body bgcolor=white" + tail +
                  "/a%25%25.gif\" border=0></img></body></html>");
}

// The step is 5% of the width, clamped to 4..10: 50 gives 2.5, raised to 4; 1000 gives 50, lowered
// to 10; 190 gives 9.5, unchanged.
TEST(ViewerZoomStep, FivePercentOfTheWidthBetweenFourAndTenPixels) {
  EXPECT_FLOAT_EQ(lumtak::ZoomStep(100), 5);
  EXPECT_FLOAT_EQ(lumtak::ZoomStep(50), 4);
  EXPECT_FLOAT_EQ(lumtak::ZoomStep(1), 4);
  EXPECT_FLOAT_EQ(lumtak::ZoomStep(1000), 10);
  EXPECT_FLOAT_EQ(lumtak::ZoomStep(190), 9.5f);
}

TEST(ViewerLanguage, TablesFillTheirSlotsWithLineBreaksMade) {
  using mdlLumtak::LngText;
  // The table is emptied first, so slot 16 shows only what the "tw" load wrote.
  LngText.fill("");
  mdlLumtak::LoadLngText("tw");
  EXPECT_EQ(LngText[16], "無法播放此檔案");
  // Loading EN over tw replaces slot 16 and leaves slots 0 and 12 empty.
  mdlLumtak::LoadLngText("EN");
  EXPECT_EQ(LngText[0], "");
  EXPECT_EQ(LngText[16], "Unable to play this file");
  EXPECT_EQ(LngText[40], "Download ");
  EXPECT_EQ(LngText[12], "");
  // The first 62 characters are one line of text ending in CR LF, so the table's line breaks come
  // out as CR LF.
  EXPECT_EQ(LngText[45].substr(0, 62),
            "If you want to advertise to cooperate in the software, or to\r\n");
  EXPECT_NE(LngText[45].find("E-Mail me\r\n\r\nPress \"OK\""), std::string::npos);
  // No resource of that name: nothing changes.
  EXPECT_THROW(mdlLumtak::LoadLngText("xx"), vb::ResourceNotFound);
  EXPECT_THROW(mdlLumtak::LoadLngText(""), vb::ResourceNotFound);
  EXPECT_EQ(LngText[16], "Unable to play this file");
}

}  // namespace
