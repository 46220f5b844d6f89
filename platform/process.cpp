/*
 * Maps Windows-style handle calls onto POSIX: one process-wide Table gives each HANDLE number an
 * Entry that owns either a pipe descriptor or a share of a Child record. CreatePipe,
 * DuplicateHandle and CreateProcessA add entries; the other calls copy an entry out under the
 * table lock and work on the copy outside it, and CloseHandle removes the entry and closes a pipe
 * descriptor. A Child is shared by its process handle, its thread handle and their duplicates; its
 * exit status is gathered by poll, by wait or, after the last reference goes, by a detached
 * thread. FailNthCall arms per-call counters that injectedFailure spends, so tests can make a
 * chosen call fail.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cmdline.h"

extern char** environ;

namespace win {
namespace {

// Negative pseudo-handles can never clash with table handles, which start at 4.
constexpr HANDLE kCurrentProcess = -1;
constexpr HANDLE kCurrentThread = -2;

// One started child. It is reaped by whoever sees it end; when its last handle goes while it
// still runs, a waiting thread reaps it later, so it never stays a zombie.
struct Child {
  pid_t pid = 0;
  // pidfd stays -1 when pidfd_open fails; exit waits then fall back to plain timeouts.
  int pidfd = -1;
  bool reaped = false;
  DWORD code = STILL_ACTIVE;
  // Set by TerminateProcess so that a death by SIGKILL reports terminateCode instead of 128 + 9.
  bool terminated = false;
  DWORD terminateCode = 0;

  // Exit status 3 gives code 3; death by SIGTERM (15) gives 143; after TerminateProcess(h, 7) a
  // SIGKILL death gives 7.
  void settle(int status) {
    reaped = true;
    if (WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      code = terminated && WTERMSIG(status) == SIGKILL ? terminateCode : 128u + static_cast<DWORD>(WTERMSIG(status));
  }
  void poll() {
    if (reaped) return;
    int status = 0;
    pid_t r;
    // WNOHANG answers 0 while the child runs, which leaves code at STILL_ACTIVE.
    do r = waitpid(pid, &status, WNOHANG); while (r < 0 && errno == EINTR);
    if (r == pid) settle(status);
  }
  void wait() {
    if (reaped) return;
    int status = 0;
    pid_t r;
    // Blocks until the child ends; if waitpid fails for another reason the child is still marked
    // reaped so no later call blocks, and code keeps its value.
    do r = waitpid(pid, &status, 0); while (r < 0 && errno == EINTR);
    if (r == pid) settle(status);
    else reaped = true;
  }
  // Runs when the last shared_ptr goes, that is after every handle naming this child is closed and
  // no call still holds a copy.
  ~Child() {
    if (pidfd >= 0) ::close(pidfd);
    poll();
    if (!reaped) {
      const pid_t p = pid;
      std::thread([p] {
        int status;
        while (waitpid(p, &status, 0) < 0 && errno == EINTR) {}
      }).detach();
    }
  }
};

struct Entry {
  // Pipe entries use fd; Process and Thread entries leave it -1 and share child, but only Process
  // entries are accepted by processOf.
  enum Kind { Pipe, Process, Thread } kind = Pipe;
  int fd = -1;
  std::shared_ptr<Child> child;
};

struct Table {
  std::mutex lock;
  std::map<HANDLE, Entry> entries;
  // Handles go 4, 8, 12, … and are not reused, so 0 is never issued.
  HANDLE next = 4;
  int failAt[5] = {0, 0, 0, 0, 0};

  HANDLE add(Entry e) {
    std::lock_guard<std::mutex> g(lock);
    const HANDLE h = next;
    next += 4;
    entries.emplace(h, std::move(e));
    return h;
  }
  // The entry is copied so callers can work after the lock is released; the copied child pointer
  // keeps the Child alive even if CloseHandle runs meanwhile.
  bool find(HANDLE h, Entry& out) {
    std::lock_guard<std::mutex> g(lock);
    auto it = entries.find(h);
    if (it == entries.end()) return false;
    out = it->second;
    return true;
  }
  bool injectedFailure(FailingCall call) {
    std::lock_guard<std::mutex> g(lock);
    int& n = failAt[static_cast<int>(call)];
    // The counter counts down and fires only on the call that takes it from 1 to 0: after
    // FailNthCall(ReadFile, 2) the first call passes, the second fails, later ones pass.
    return n > 0 && --n == 0;
  }
};

Table& table() {
  static Table t;
  return t;
}

// Unknown handles and process or thread handles give -1, which standardHandle turns into
// /dev/null.
int pipeFd(HANDLE h) {
  Entry e;
  return table().find(h, e) && e.kind == Entry::Pipe ? e.fd : -1;
}

std::shared_ptr<Child> processOf(HANDLE h) {
  Entry e;
  return table().find(h, e) && e.kind == Entry::Process ? e.child : nullptr;
}

// Passed to SplitCommandLine when no application name is given; it accepts only a path containing
// "/" that names an executable regular file.
bool isProgramFile(const std::string& path) {
  struct stat st{};
  return path.find('/') != std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> environmentBlock(const void* block) {
  std::vector<std::string> vars;
  // Each text ends at its NUL and p steps past it by its length plus one; the empty text formed by
  // the closing second NUL stops the loop, so "A=1\0B=2\0\0" gives {"A=1", "B=2"}.
  for (const char* p = static_cast<const char*>(block); *p; p += vars.back().size() + 1) vars.emplace_back(p);
  return vars;
}

// The pointers point into texts, which must outlive them; the trailing nullptr ends the list as
// argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Standard descriptor `target` of the child: the pipe end, or /dev/null.
void standardHandle(posix_spawn_file_actions_t* actions, HANDLE h, int target) {
  const int fd = pipeFd(h);
  // The copy placed at target is open across exec, while every table descriptor was opened
  // close-on-exec and stays behind.
  if (fd >= 0) posix_spawn_file_actions_adddup2(actions, fd, target);
  else posix_spawn_file_actions_addopen(actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
}

}  // namespace

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  // Only the calling thread may be named, and a priority above normal is refused.
  if (thread != kCurrentThread || priority > THREAD_PRIORITY_NORMAL) return 0;
  // Here a thread's priority is its own nice value; a lower one needs no privilege.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  // Normal gives nice 0, below normal 5, and lowest or anything lower 10.
  const int nice = priority == THREAD_PRIORITY_NORMAL ? 0 : priority == THREAD_PRIORITY_BELOW_NORMAL ? 5 : 10;
  // getpriority may rightly answer -1, so errno is cleared to tell a real error apart.
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, tid);
  if (errno != 0) return 0;
  if (now == nice) return 1;
  // Only raising the nice value is tried: a thread at 10 asking for normal (0) fails, as lowering
  // nice would need privilege.
  return now < nice && ::setpriority(PRIO_PROCESS, tid, nice) == 0;
}

BOOL CreatePipe(HANDLE* readEnd, HANDLE* writeEnd, const SECURITY_ATTRIBUTES*, DWORD) {
  if (!readEnd || !writeEnd) return 0;
  if (table().injectedFailure(FailingCall::CreatePipe)) return 0;
  int fds[2];
  // O_CLOEXEC keeps both ends out of children except through the dup2s of CreateProcessA.
  if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
  *readEnd = table().add({Entry::Pipe, fds[0], nullptr});
  *writeEnd = table().add({Entry::Pipe, fds[1], nullptr});
  return 1;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD,
                     BOOL, DWORD options) {
  if (!target || sourceProcess != kCurrentProcess || targetProcess != kCurrentProcess) return 0;
  if (table().injectedFailure(FailingCall::DuplicateHandle)) return 0;
  Entry e;
  if (!table().find(source, e)) return 0;
  if (e.kind == Entry::Pipe) {
    // Each pipe handle gets its own descriptor, at 3 or above so it never takes a standard slot,
    // and close-on-exec; closing one handle leaves the other usable. Process and thread copies
    // share the Child instead.
    e.fd = ::fcntl(e.fd, F_DUPFD_CLOEXEC, 3);
    if (e.fd < 0) return 0;
  }
  *target = table().add(e);
  // The source closes only after the copy is in the table.
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return 1;
}

BOOL CreateProcessA(const char* applicationName, const std::string& commandLine, const SECURITY_ATTRIBUTES*,
                    const SECURITY_ATTRIBUTES*, BOOL, DWORD, const void* environment, const char* currentDirectory,
                    const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* info) {
  if (!info) return 0;
  *info = {};
  if (table().injectedFailure(FailingCall::CreateProcess)) return 0;
  // With an application name the program to run is that name, while argv, argv[0] included, still
  // comes from the command line.
  std::vector<std::string> args =
      applicationName ? SplitCommandLine(commandLine) : SplitCommandLine(commandLine, isProgramFile);
  // An empty command line with a name runs that name with itself as the only argument.
  if (args.empty() && applicationName) args.emplace_back(applicationName);
  if (args.empty() || args[0].empty()) return 0;
  const std::string program = applicationName ? applicationName : args[0];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    standardHandle(&actions, startupInfo->hStdInput, 0);
    standardHandle(&actions, startupInfo->hStdOutput, 1);
    standardHandle(&actions, startupInfo->hStdError, 2);
  }
  if (currentDirectory) posix_spawn_file_actions_addchdir_np(&actions, currentDirectory);

  // The child starts with no blocked signals and the usual dispositions.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // These signals go back to default in the child even when this process ignores or handles them,
  // as ignored dispositions would otherwise pass through exec.
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv = pointers(args);
  std::vector<std::string> envTexts;
  std::vector<char*> envp;
  if (environment) {
    envTexts = environmentBlock(environment);
    envp = pointers(envTexts);
  }
  // envTexts lives until the function returns, so envp stays valid through the spawn.
  char** env = environment ? envp.data() : environ;
  pid_t pid = 0;
  // A program name holding "/" is used as written; otherwise posix_spawnp searches PATH.
  const int err = program.find('/') != std::string::npos
                      ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), env)
                      : posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // No handle was added, and info stays zeroed from the reset above.
  if (err != 0) return 0;

  auto child = std::make_shared<Child>();
  child->pid = pid;
  child->pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (child->pidfd >= 0) ::fcntl(child->pidfd, F_SETFD, FD_CLOEXEC);
  // Both handles share one Child, so the process runs on and is reaped only after both are closed;
  // the thread id is the pid, as no separate thread id is kept.
  info->hProcess = table().add({Entry::Process, -1, child});
  info->hThread = table().add({Entry::Thread, -1, child});
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  return 1;
}

BOOL PeekNamedPipe(HANDLE pipe, void* buffer, DWORD, DWORD* bytesRead, DWORD* totalBytesAvail,
                   DWORD* bytesLeftThisMessage) {
  const int fd = pipeFd(pipe);
  if (fd < 0 || buffer) return 0;
  int n = 0;
  if (::ioctl(fd, FIONREAD, &n) != 0) return 0;
  // An empty pipe whose write ends are all closed reports POLLHUP without POLLIN, which is told
  // apart from an empty open pipe.
  if (n == 0) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) return 0;
  }
  if (bytesRead) *bytesRead = 0;
  if (totalBytesAvail) *totalBytesAvail = static_cast<DWORD>(n);
  if (bytesLeftThisMessage) *bytesLeftThisMessage = 0;
  return 1;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* bytesRead, void*) {
  if (bytesRead) *bytesRead = 0;
  const int fd = pipeFd(file);
  if (fd < 0 || !buffer) return 0;
  if (table().injectedFailure(FailingCall::ReadFile)) return 0;
  // ShortRead trims the request to one byte when more were asked for.
  if (size > 1 && table().injectedFailure(FailingCall::ShortRead)) size = 1;
  ssize_t r;
  do r = ::read(fd, buffer, size); while (r < 0 && errno == EINTR);
  // A read of 0 bytes when some were asked means every write end is closed; a request for 0 bytes
  // succeeds with 0.
  if (r < 0 || (r == 0 && size > 0)) return 0;
  if (bytesRead) *bytesRead = static_cast<DWORD>(r);
  return 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* bytesWritten, void*) {
  if (bytesWritten) *bytesWritten = 0;
  const int fd = pipeFd(file);
  if (fd < 0 || (!buffer && size)) return 0;
  // A pipe whose reader has gone must fail the write, not end this program with SIGPIPE.
  sigset_t pipeSig, old, pending;
  sigemptyset(&pipeSig);
  sigaddset(&pipeSig, SIGPIPE);
  // With SIGPIPE blocked in this thread, a write to a pipe with no reader fails with EPIPE instead
  // of ending the process.
  pthread_sigmask(SIG_BLOCK, &pipeSig, &old);
  sigpending(&pending);
  // Noted so that only a SIGPIPE raised by this write is consumed, never one that was already
  // pending.
  const bool wasPending = sigismember(&pending, SIGPIPE);
  const char* p = static_cast<const char*>(buffer);
  DWORD done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t w = ::write(fd, p + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      break;
    }
    done += static_cast<DWORD>(w);
  }
  if (!ok && errno == EPIPE && !wasPending) {
    const timespec zero{0, 0};
    // A zero timeout takes the pending SIGPIPE off at once, so it is not delivered when the old
    // mask comes back.
    sigtimedwait(&pipeSig, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // On failure the bytes written before the error are still reported.
  if (bytesWritten) *bytesWritten = done;
  return ok ? 1 : 0;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  auto child = processOf(process);
  if (!child || !exitCode) return 0;
  // Polling on each call lets the exit code appear without blocking.
  child->poll();
  *exitCode = child->code;
  return 1;
}

BOOL TerminateProcess(HANDLE process, DWORD exitCode) {
  auto child = processOf(process);
  if (!child) return 0;
  child->poll();
  if (child->reaped) return 0;
  child->terminated = true;
  child->terminateCode = exitCode;
  ::kill(child->pid, SIGKILL);
  // Waits for the kill to take effect, so the exit code is settled when this returns.
  child->wait();
  return 1;
}

BOOL CloseHandle(HANDLE handle) {
  Entry e;
  {
    auto& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.entries.find(handle);
    if (it == t.entries.end()) return 0;
    // The entry is moved out under the lock and dealt with after it; a dropped Child, and its
    // destructor, go at the end of this function, outside the lock.
    e = std::move(it->second);
    t.entries.erase(it);
  }
  // Process and thread entries close nothing here; their Child closes its pidfd when the last
  // reference goes.
  if (e.kind == Entry::Pipe) ::close(e.fd);
  return 1;
}

bool WaitForPipeOrExit(HANDLE pipe, HANDLE process, int timeoutMs) {
  pollfd fds[2];
  nfds_t n = 0;
  const int fd = pipeFd(pipe);
  // An invalid pipe handle is skipped; with nothing to watch, poll just sleeps timeoutMs and the
  // answer is false.
  if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
  if (auto child = processOf(process)) {
    child->poll();
    if (child->reaped) return true;
    // A pidfd becomes readable when the process ends.
    if (child->pidfd >= 0) fds[n++] = {child->pidfd, POLLIN, 0};
  }
  int r;
  do r = ::poll(fds, n, timeoutMs); while (r < 0 && errno == EINTR);
  // poll also counts POLLHUP, so closed write ends wake it as the header promises.
  return r > 0;
}

std::string ConsoleText(const char* bytes, size_t count) {
  std::string text;
  // Reserves room for about one added CR per 16 bytes.
  text.reserve(count + count / 16);
  const char* end = bytes + count;
  while (bytes < end) {
    const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(end - bytes)));
    if (!lf) {
      text.append(bytes, end);
      break;
    }
    // "a\nb" becomes "a\r\nb"; a final part with no LF is copied unchanged.
    text.append(bytes, lf);
    text += "\r\n";
    bytes = lf + 1;
  }
  return text;
}

int OpenHandleCount() {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // Pipe, process and thread entries each count as one.
  return static_cast<int>(t.entries.size());
}

void FailNthCall(FailingCall call, int n) {
  auto& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // A negative n is stored as 0, which disarms that call.
  t.failAt[static_cast<int>(call)] = n < 0 ? 0 : n;
}

}  // namespace win
