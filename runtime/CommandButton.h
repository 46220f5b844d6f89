// A push button with a caption; Click follows a click of the mouse on it, Space while it has the
// focus, Return anywhere in its window when it is the window's Default button and Esc when it is
// its Cancel button, as a dialog's buttons take them.
#pragma once
#include <string>

#include "runtime/Control.h"

class QShortcut;

namespace vb {

class CommandButton : public Control {
 public:
  explicit CommandButton(QWidget* parent);
  std::string Caption() const { return caption_; }
  void Caption(const std::string& c);  // "&x" marks a mnemonic, "&&" is one "&"
  bool Default() const;
  void Default(bool v);
  bool Cancel() const;
  void Cancel(bool v);
  void ReadDesign(const PropertyBag& bag) override;

 private:
  void press();
  std::string caption_;
  QShortcut* returnKey_ = nullptr;
  QShortcut* escapeKey_ = nullptr;
};

}  // namespace vb
