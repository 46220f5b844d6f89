/*
 * Screen helpers for the end-to-end tests: grabbing pixels through the primary QScreen and
 * measuring them, finding windows through xdotool and xwininfo or a direct Xlib walk of the window
 * tree, sending input with xdotool, and running the program under test. Every wait goes through
 * WaitUntil, which also checks every live Program, so a crash ends any wait at once with the death
 * reported. Program copies the executable and the engine into a fresh temporary folder, joins the
 * live list when constructed and leaves it when destroyed. Window rectangles are client areas in
 * root coordinates, so grabs of them leave a window manager's frame out.
 */
#include "support/ScreenGrab.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/x11window.h"
#include "support/crashes.h"
#include "support/paths.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport::screen {
namespace fs = std::filesystem;

QImage Screen() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  // Window 0 grabs the whole root; RGB32 lets Share and Mean read each row as QRgb.
  return s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Area(const QRect& r) {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  // Clipped to the screen; a rectangle wholly outside gives a null image, which the measures read
  // as 0.
  const QRect in = r.intersected(s->geometry());
  if (in.isEmpty()) return {};
  return s->grabWindow(0, in.x(), in.y(), in.width(), in.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

double Share(const QImage& img, const std::function<bool(QRgb)>& test) {
  if (img.isNull()) return 0;
  long n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (test(row[x])) ++n;
  }
  // A fraction from 0 to 1 of the pixels that pass the test.
  return static_cast<double>(n) / (static_cast<double>(img.width()) * img.height());
}

double BlackShare(const QImage& img) {
  // Every channel below 16 counts as black, so near-black unpainted areas count too.
  return Share(img, [](QRgb p) { return qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16; });
}

double Mean(const QImage& img) {
  if (img.isNull()) return 0;
  double sum = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) sum += (qRed(row[x]) + qGreen(row[x]) + qBlue(row[x])) / 3.0;
  }
  // Mean brightness from 0 to 255, each pixel's channels averaged first.
  return sum / (static_cast<double>(img.width()) * img.height());
}

double ColourShare(const QImage& img, QRgb c, int tol) {
  // Inclusive per channel: with tol 24 and colour 0xE07818, red must lie between 200 and 248.
  return Share(img, [c, tol](QRgb p) {
    return std::abs(qRed(p) - qRed(c)) <= tol && std::abs(qGreen(p) - qGreen(c)) <= tol &&
           std::abs(qBlue(p) - qBlue(c)) <= tol;
  });
}

bool WaitForChange(const QRect& r, const QImage& before, int ms) {
  return WaitUntil([&] {
    const QImage now = Area(r);
    if (now.size() != before.size()) return false;
    long differ = 0;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < now.width(); ++x) differ += now.pixel(x, y) != before.pixel(x, y);
    // Changed means more than a tenth of the pixels differ: in 40x40, at least 161 of 1600. A grab
    // of another size never counts.
    return differ * 10 > static_cast<long>(now.width()) * now.height();
  }, ms);
}

std::string Keep(const QImage& img, const std::string& name) {
  // Beside the build, not in the temporary folder: a run leaves nothing there.
  const fs::path dir = fs::path(FENWO_BUILD_DIR) / "test-screens";
  std::error_code ec;
  // A folder that cannot be made is not an error; the path is returned either way for the failure
  // message.
  fs::create_directories(dir, ec);
  const std::string path = (dir / (name + ".png")).string();
  img.save(QString::fromStdString(path));
  return path;
}

namespace {
// A tool's standard output, or empty when it failed.
QString Run(const QString& tool, const QStringList& args, int ms = 15000) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForStarted()) return {};
  // A tool still running after ms is killed and read as failed, as is a non-zero exit.
  WaitUntil([&] { return p.state() == QProcess::NotRunning; }, ms);
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// The client area of a window from xwininfo (which answers the window itself, not a frame).
QRect Geometry(unsigned long id) {
  const QString info = Run("xwininfo", {"-id", QString::number(id)});
  auto field = [&](const char* name) {
    // Reads the number after each label in xwininfo's text; a missing label gives -1.
    const QRegularExpression re(QString(name) + R"(:\s+(-?\d+))");
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}
}  // namespace

QRect Place(unsigned long id) { return Geometry(id); }

std::vector<Window> Windows(const QString& titleRegex) {
  std::vector<Window> out;
  QProcess p;
  // --name matches titles as a regular expression; --onlyvisible keeps mapped windows only.
  p.start("xdotool", {"search", "--onlyvisible", "--name", titleRegex});
  if (!p.waitForStarted()) return out;
  WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 15000);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    Window w;
    w.id = line.trimmed().toULong();
    w.rect = Geometry(w.id);
    // Width above 1 drops 1x1 helper windows and failed lookups, whose width reads -1.
    if (w.id && w.rect.width() > 1) out.push_back(w);
  }
  return out;
}

Window Find(const QString& titleRegex, QSize size) {
  for (const Window& w : Windows(titleRegex))
    if (size.isEmpty() || w.rect.size() == size) return w;
  return {};
}

Window WaitForWindow(const QString& titleRegex, QSize size, int ms) {
  Window found;
  WaitUntil([&] {
    found = Find(titleRegex, size);
    return found.id != 0;
  }, ms);
  // A zero id when nothing matched in time.
  return found;
}

namespace {
std::vector<Program*>& livePrograms() {
  // Raw pointers: each Program adds itself in its constructor and removes itself in its
  // destructor, so the list holds only live objects.
  static std::vector<Program*> p;
  return p;
}
}  // namespace

// A wait ends at once, failing the test, when a process crashed meanwhile: the window it waits
// for will not come.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  bool crashed = false;
  const bool ok = QTest::qWaitFor([&] {
    if (done()) return true;
    std::string died;
    for (Program* p : livePrograms()) died += p->Death();
    if (!died.empty()) ADD_FAILURE() << died;
    // A crash also returns true to stop qWaitFor at once; crashed lets the caller tell it from
    // success, so the wait then returns false.
    return crashed = testsupport::StopForCrash() || !died.empty();
  }, ms);
  return ok && !crashed;
}

namespace {
// The visible windows under the root, top-level clients and menus, bottom first.
struct Shown {
  unsigned long id;
  long pid;
  bool menu;
  QRect rect;
  std::string title;
};

std::vector<Shown> Visible() {
  std::vector<Shown> out;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return out;
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // a window gone meanwhile
  const ::Window root = DefaultRootWindow(d);
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  auto pidOf = [&](::Window w) {
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data) {
      // _NET_WM_PID is a 32-bit CARDINAL, which Xlib hands back in a long.
      if (n) pid = *reinterpret_cast<long*>(data);
      XFree(data);
    }
    return pid;
  };
  auto titleOf = [&](::Window w) {
    XTextProperty p;
    std::string t;
    if (XGetWMName(d, w, &p) && p.value) {
      t.assign(reinterpret_cast<char*>(p.value), p.nitems);
      XFree(p.value);
    }
    return t;
  };
  // A window manager's frame holds the client one level down.
  std::function<void(::Window, int)> visit = [&](::Window w, int depth) {
    XWindowAttributes a{};
    // Unmapped windows and everything below them are skipped.
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return;
    const long pid = pidOf(w);
    // A window with a pid is a client and an override-redirect one a menu or popup; either is
    // recorded and not searched further.
    if (pid || a.override_redirect) {
      int x = 0, y = 0;
      ::Window child = 0;
      XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
      out.push_back({w, pid, a.override_redirect != 0, QRect(x, y, a.width, a.height), titleOf(w)});
      return;
    }
    // Depth 1 is a child of the root, depth 2 a client inside a frame; deeper windows are not
    // searched.
    if (depth >= 2) return;
    ::Window r, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &r, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) visit(children[i], depth + 1);
      if (children) XFree(children);
    }
  };
  ::Window r, parent, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, root, &r, &parent, &children, &count)) {
    // XQueryTree lists children bottom to top in stacking order, which makes the result bottom
    // first.
    for (unsigned i = 0; i < count; ++i) visit(children[i], 1);
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return out;
}
}  // namespace

std::vector<Window> MenusOf(long pid) {
  std::vector<Window> out;
  for (const Shown& s : Visible())
    if (s.menu && s.pid == pid && s.rect.width() > 1) out.push_back({s.id, s.rect});
  return out;
}

bool WaitForRest(const QRect& r, int ms, int looks, int everyMs) {
  QImage last;
  int still = 0;
  return WaitUntil([&] {
    const QImage now = Area(r);
    // still counts grabs in a row equal to the one before; a null grab or any change resets it to
    // 0, so looks 3 needs three unchanged grabs after the first.
    still = !now.isNull() && now == last ? still + 1 : 0;
    last = now;
    // Pauses so successive grabs lie everyMs apart.
    if (still < looks) QTest::qWait(everyMs);
    return still >= looks;
  }, ms);
}

long OwnerOf(unsigned long id) {
  for (const Shown& s : Visible())
    if (s.id == id) return s.pid;
  return 0;
}

bool HasChildren(long pid) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name in parentheses may hold spaces or parentheses, so fields are read after the
    // last ')': state, then parent pid.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long parent = 0;
    // A zombie child does not count.
    if (rest >> state >> parent && parent == pid && state != "Z") return true;
  }
  return false;
}

Window WaitForMenu(long pid, size_t count, int ms) {
  Window menu;
  const bool up = WaitUntil([&] {
    const std::vector<Window> menus = MenusOf(pid);
    if (menus.size() != count) return false;
    menu = menus.back();
    // The count must match exactly; the topmost menu, last in bottom-first order, must be under
    // half black and hold still before it counts as up.
    return BlackShare(Area(menu.rect)) < 0.5 && WaitForRest(menu.rect, 2000);
  }, ms);
  return up ? menu : Window{};
}

std::string OnScreen() {
  std::string out;
  for (const Shown& s : Visible()) {
    const QRect& r = s.rect;
    out += "\n  \"" + s.title + "\" pid " + std::to_string(s.pid) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) +
           (s.menu ? " menu" : "");
  }
  return out.empty() ? " nothing" : out;
}

bool Xdo(const QStringList& words) {
  QProcess p;
  p.start("xdotool", words);
  if (!p.waitForStarted()) return false;
  WaitUntil([&] { return p.state() == QProcess::NotRunning; });
  return p.state() == QProcess::NotRunning && p.exitCode() == 0;
}

bool ClickAt(QPoint at, int button) {
  return Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
              QString::number(button)});
}

bool Keys(const QStringList& keys) {
  // 80 ms between keys.
  QStringList words{"key", "--delay", "80"};
  words += keys;
  return Xdo(words);
}

Compositor::~Compositor() {
  if (p_.state() == QProcess::NotRunning) return;
  p_.terminate();
  if (!p_.waitForFinished(5000)) p_.kill();
  p_.waitForFinished();
  // Waits until Composited reports false, so the next test starts without a compositor.
  WaitUntil([] { return !Composited(); }, 5000);
}

bool Compositor::Start(std::string& why) {
  if (QStandardPaths::findExecutable("xcompmgr").isEmpty()) {
    why = "needs xcompmgr";
    return false;
  }
  p_.start("xcompmgr", {});
  if (!p_.waitForStarted()) {
    why = "xcompmgr did not start";
    return false;
  }
  if (!WaitUntil([] { return Composited(); }, 10000)) {
    why = "xcompmgr did not take the screen";
    return false;
  }
  return true;
}

bool Composited() { return win::x11::CompositingManager(); }

Program::Program(const std::string& exe) : exe_(exe) {
  std::string tmpl = (fs::temp_directory_path() / "fenwo-screen-XXXXXX").string();
  root_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  folder_ = root_ + "/app";
  fs::create_directories(folder_ + "/plugins");
  fs::create_directories(root_ + "/run");
  // Owner-only, the mode a runtime folder under XDG_RUNTIME_DIR is expected to have.
  fs::permissions(root_ + "/run", fs::perms::owner_all);
  fs::copy_file(appDir() + "/" + exe, folder_ + "/" + exe);
  fs::copy_file(enginePath(), folder_ + "/plugins/FenwoRes1.exe");
  livePrograms().push_back(this);
}

Program::~Program() {
  auto& live = livePrograms();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // A death no wait noticed still fails the test here.
  if (const std::string death = Death(); !death.empty()) ADD_FAILURE() << death;
  if (p_.state() != QProcess::NotRunning) {
    p_.terminate();
    if (!p_.waitForFinished(5000)) p_.kill();
    p_.waitForFinished();
  }
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void Program::Settings(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  writeFile(folder_ + "/" + exe_ + ".ini", text);
}

bool Program::Start(const QStringList& args) {
  return launch(QString::fromStdString(folder_ + "/" + exe_), args);
}

bool Program::Start(const std::vector<std::string>& args) {
  // The shell becomes the program, handing it each argument as printf makes it from octal
  // escapes, which are plain text.
  QString script = "exec \"$0\"";
  for (const std::string& a : args) {
    QString escaped;
    // Every byte becomes a \0ooo octal escape: 0xE9 becomes \0351, which printf '%b' turns back
    // into that byte.
    for (const char c : a) escaped += QString::asprintf("\\0%03o", unsigned(static_cast<unsigned char>(c)));
    script += " \"$(printf '%b' '" + escaped + "')\"";
  }
  // $0 is the program's path, given after the script.
  return launch("/bin/sh", {"-c", script, QString::fromStdString(folder_ + "/" + exe_)});
}

bool Program::launch(const QString& program, const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root_ + "/run"));
  p_.setProcessEnvironment(env);
  // Merged so that Output holds standard error too.
  p_.setProcessChannelMode(QProcess::MergedChannels);
  p_.setWorkingDirectory(QString::fromStdString(folder_));
  p_.start(program, args);
  const bool started = p_.waitForStarted();
  pid_ = p_.processId();
  // Reset so the death of this start is told once.
  told_ = false;
  return started;
}

// Qt runs f in the child after fork and before exec, so the child can join a control group before
// the program starts.
void Program::BeforeExec(const std::function<void()>& f) { p_.setChildProcessModifier(f); }

bool Program::Running() const { return p_.state() == QProcess::Running; }

long Program::Pid() const { return static_cast<long>(p_.processId()); }

std::string Program::Output() { return p_.readAll().toStdString(); }

std::string Program::Death() {
  // Only a finished process that crashed is told, and only once per start.
  if (told_ || p_.state() != QProcess::NotRunning || p_.exitStatus() != QProcess::CrashExit) return {};
  told_ = true;
  // A fault the handler caught has its report already; what it cannot catch (a kill by the
  // kernel for memory, say) is told here.
  if (testsupport::CrashReported(static_cast<long>(pid_))) return {};
  return exe_ + ": " + testsupport::KilledBy(p_, static_cast<long>(pid_));
}

}  // namespace testsupport::screen
