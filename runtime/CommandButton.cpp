/*
 * Builds a push button whose Space, Return/Enter and Esc shortcuts all run Click through press().
 * The Return/Enter and Esc shortcuts stay off until Default or Cancel turns them on. ReadDesign
 * applies the base control's design properties first, then Caption, Default and Cancel.
 */
#include "runtime/CommandButton.h"

#include <QPushButton>
#include <QShortcut>

#include "runtime/Form.h"
#include "runtime/propbag.h"

namespace vb {

CommandButton::CommandButton(QWidget* parent) : Control(new QPushButton(parent)) {
  auto* button = static_cast<QPushButton*>(Widget());
  button->setFocusPolicy(Qt::StrongFocus);
  // Off so that Return goes only to the button whose Default is set, not to whichever button has
  // the focus.
  button->setAutoDefault(false);
  // The keys click it through shortcuts: the mouse's click comes through the control's events.
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), button, nullptr, nullptr, Qt::WidgetShortcut);
  QObject::connect(space, &QShortcut::activated, button, [this] { press(); });
  // No context is given, so this shortcut fires anywhere in the button's window, unlike Space
  // above.
  returnKey_ = new QShortcut(button);
  returnKey_->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  escapeKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), button);
  for (QShortcut* s : {returnKey_, escapeKey_}) {
    s->setEnabled(false);
    QObject::connect(s, &QShortcut::activated, button, [this] { press(); });
  }
}

void CommandButton::press() {
  // Runs Click only when it is set, the button is enabled and visible, and its parent, if any, is
  // enabled.
  if (Enabled() && Visible() && (!Parent() || Parent()->Enabled()) && Click) Click();
}

void CommandButton::Caption(const std::string& c) {
  caption_ = c;
  if (Widget()) static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(c));
}

// The shortcut's enabled flag is the only store for Default, as the escape shortcut's is for
// Cancel.
bool CommandButton::Default() const { return returnKey_->isEnabled(); }
void CommandButton::Default(bool v) {
  returnKey_->setEnabled(v);
  static_cast<QPushButton*>(Widget())->setDefault(v);  // drawn as the default button
}
bool CommandButton::Cancel() const { return escapeKey_->isEnabled(); }
void CommandButton::Cancel(bool v) { escapeKey_->setEnabled(v); }

void CommandButton::ReadDesign(const PropertyBag& bag) {
  Control::ReadDesign(bag);
  Caption(bag.ReadProperty("Caption", ""));
  Default(bag.ReadProperty("Default", false));
  Cancel(bag.ReadProperty("Cancel", false));
}

}  // namespace vb
