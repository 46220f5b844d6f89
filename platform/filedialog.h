// The file and folder dialog of the platform: Qt's own dialog, which also lists the names Qt
// leaves out (bytes that are not UTF-8, a Latin-1 name from an old disk) and hands back every
// chosen name byte for byte.
#pragma once
#include <QFileDialog>
#include <string>
#include <vector>

namespace win {

class FileDialog : public QFileDialog {
 public:
  explicit FileDialog(QWidget* owner);
  // The paths the dialog was accepted with, when a chosen name was one Qt cannot name; empty
  // when Qt's own choice (selectedFiles) holds.
  const std::vector<std::string>& Chosen() const { return chosen_; }
  void accept() override;

 private:
  QStringList typedNames() const;
  std::string pathOf(const QString& name) const;
  void nameSelected();
  void enableAccept();
  std::vector<std::string> chosen_;
};

}  // namespace win
