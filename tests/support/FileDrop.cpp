/*
 * Plays the dragging side of the X drag-and-drop protocol against one window, as a file manager
 * would. DropFile makes a short-lived Source, which opens its own display connection and a 1x1
 * window, takes the XdndSelection and then sends enter, position and drop messages in that order.
 * Between messages Answer pumps the connection's events, so the target's requests for the uri-list
 * are served by Hand while the source waits for XdndStatus and then XdndFinished. The drop counts
 * only when the target accepts at the status step and reports success at the end.
 */
#include "support/FileDrop.h"

#include <QElapsedTimer>
#include <QThread>
#include <vector>

#include "platform/qtext.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport {
namespace {

class Source {
 public:
  // A window that went meanwhile is no error.
  Source() : d_(XOpenDisplay(nullptr)) {
    // XSetErrorHandler replaces the handler for the whole process, not only for this connection,
    // and this one ignores every error.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (d_) source_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
  }
  ~Source() {
    if (!d_) return;
    XDestroyWindow(d_, source_);
    XCloseDisplay(d_);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool Drop(Window w, QPoint at, const std::string& path) {
    if (!d_) return false;
    // Ends in CRLF, the line end text/uri-list uses.
    uriList_ = win::UrlOfLocalFile(path).toEncoded().toStdString() + "\r\n";
    XSetSelectionOwner(d_, Intern("XdndSelection"), source_, CurrentTime);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), at.x(), at.y(), &rx, &ry, &child);

    // 5L << 24 puts protocol version 5 in the top byte of the second word; bit 0 stays clear, so
    // the target takes its types from these three words alone, here only text/uri-list.
    Send(w, "XdndEnter", {long(source_), 5L << 24, long(Intern("text/uri-list")), 0, 0});
    // Root coordinates go x in the high 16 bits and y in the low: a point at root 100,40 sends
    // (100 << 16) | 40 = 6553640.
    Send(w, "XdndPosition", {long(source_), 0, (long(rx) << 16) | ry, CurrentTime, long(Intern("XdndActionCopy"))});
    XEvent status{};
    if (!Answer("XdndStatus", status)) return false;
    // Bit 0 of the status's second word is the target's accept flag; on refusal the source leaves
    // so the target ends its drag.
    if (!(status.xclient.data.l[1] & 1)) {
      Send(w, "XdndLeave", {long(source_), 0, 0, 0, 0});
      return false;
    }
    Send(w, "XdndDrop", {long(source_), 0, CurrentTime, 0, 0});
    XEvent finished{};
    // Bit 0 of XdndFinished's second word tells whether the target took the data.
    return Answer("XdndFinished", finished) && (finished.xclient.data.l[1] & 1);
  }

 private:
  Atom Intern(const char* name) { return XInternAtom(d_, name, False); }

  void Send(Window to, const char* type, std::vector<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = Intern(type);
    e.xclient.format = 32;
    // data must hold at least five words; every call here passes exactly five.
    for (size_t i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(d_, to, False, NoEventMask, &e);
    XFlush(d_);
  }

  // Waits for the drop target's message of that type, handing it the file meanwhile.
  bool Answer(const char* type, XEvent& got) {
    const Atom wanted = Intern(type);
    QElapsedTimer t;
    t.start();
    // Polls every 5 ms for at most 20 seconds; a target that never answers makes Drop return
    // false.
    while (t.elapsed() < 20000) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == SelectionRequest) Hand(e.xselectionrequest);
        if (e.type == ClientMessage && e.xclient.message_type == wanted) {
          got = e;
          return true;
        }
      }
      QThread::msleep(5);
    }
    return false;
  }

  void Hand(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // A requestor that gives no property is answered on the target atom instead, as the selection
    // conventions allow.
    const Atom property = r.property ? r.property : r.target;
    reply.xselection.property = property;
    if (r.target == Intern("text/uri-list")) {
      XChangeProperty(d_, r.requestor, property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uriList_.data()), int(uriList_.size()));
    } else if (r.target == Intern("TARGETS")) {
      const Atom targets[] = {Intern("TARGETS"), Intern("text/uri-list")};
      XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 2);
    } else {
      // Any other target is refused with property None.
      reply.xselection.property = None;
    }
    XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
    XFlush(d_);
  }

  Display* d_;
  Window source_ = 0;
  std::string uriList_;
};

}  // namespace

bool DropFile(unsigned long window, QPoint at, const std::string& path) {
  Source source;
  return source.Drop(static_cast<Window>(window), at, path);
}

}  // namespace testsupport
