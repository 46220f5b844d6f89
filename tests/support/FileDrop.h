// A file manager's part in dragging a file onto a window and dropping it there (the
// drag-and-drop protocol of X, text/uri-list): the file's address carries every byte of its
// name, as file managers send a name that is not UTF-8.
#pragma once
#include <QPoint>
#include <string>

namespace testsupport {

// Drags the file onto a point of a window (in the window's own pixels) and drops it; true when
// the window took the drop.
bool DropFile(unsigned long window, QPoint at, const std::string& path);

}  // namespace testsupport
