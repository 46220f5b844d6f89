#include "runtime/language.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <memory>

#include "runtime/strings.h"

namespace vb {
namespace {

// The dialogs' texts that Qt's translations leave in English, as a Chinese Windows shows them:
// the folder browser's own title (the platform asks for it in the context "win") and the kinds of
// the file list's Type column.
class MissingTexts : public QTranslator {
 public:
  explicit MissingTexts(bool simplified) : simplified_(simplified) {}
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    struct Text { const char *context, *source, *gb, *tw; };
    static constexpr Text kTexts[] = {
        {"win", "Browse For Folder", "浏览文件夹", "瀏覽資料夾"},
        {"QAbstractFileIconProvider", "Folder", "文件夹", "資料夾"},
        {"QAbstractFileIconProvider", "Drive", "驱动器", "磁碟機"},
        {"QAbstractFileIconProvider", "Shortcut", "快捷方式", "捷徑"},
        {"QAbstractFileIconProvider", "Unknown", "未知", "未知"},
    };
    for (const Text& t : kTexts)
      if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
        return QString::fromUtf8(simplified_ ? t.gb : t.tw);
    return {};
  }

 private:
  bool simplified_;
};

}  // namespace

void UseStandardTexts(const std::string& lng) {
  // Chinese characters need 12 pixels to be read; the desktop's default face may be smaller.
  QFont font = QApplication::font();
  if (QFontInfo(font).pixelSize() < 12) {
    font.setPixelSize(12);
    QApplication::setFont(font);
  }
  static std::unique_ptr<QTranslator> qt, missing;
  for (auto* t : {&qt, &missing}) {
    if (*t) QCoreApplication::removeTranslator(t->get());
    t->reset();
  }
  // The code names its table as the resource names do, in any case.
  const std::string code = UCase(lng);
  const bool gb = code == "GB", tw = code == "TW";
  // The kinds of files (the dialogs' Type column) follow the default locale.
  QLocale::setDefault(gb ? QLocale(QLocale::Chinese, QLocale::China)
                      : tw ? QLocale(QLocale::Chinese, QLocale::Taiwan)
                           : QLocale(QLocale::English, QLocale::UnitedStates));
  if (!gb && !tw) return;
  auto t = std::make_unique<QTranslator>();
  if (t->load(gb ? "qtbase_zh_CN" : "qtbase_zh_TW", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(t.get());
    qt = std::move(t);
  }
  missing = std::make_unique<MissingTexts>(gb);
  QCoreApplication::installTranslator(missing.get());
}

}  // namespace vb
