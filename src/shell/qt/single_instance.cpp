#include "shell/qt/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "shell/data_directory.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = "window.lock";
constexpr const char* kSocketName = "window.socket";
constexpr int kRequestReadTimeoutMilliseconds = 500;

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

std::optional<sockaddr_un> SocketAddress(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// The directory is the socket's only protection on some systems: it must be
// ours and closed to everyone else. It is opened without following a link
// and checked and changed through its descriptor, so that a link someone
// planted under its name leads nowhere: nothing is changed, created or
// removed where it points. The descriptor, or -1 with the reason.
int OpenPrivateDirectory(const fs::path& directory, std::string& error) {
  if (!EnsureDirectory(directory, error)) return -1;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ELOOP || errno == ENOTDIR
                ? directory.string() + " is not a directory of its own (a link?)"
                : Reason("cannot open " + directory.string());
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = Reason("cannot inspect " + directory.string());
  } else if (info.st_uid != ::geteuid()) {
    error = directory.string() + " belongs to another user";
  } else if ((info.st_mode & S_IWOTH) != 0 && ::fchmod(fd, 0700) != 0) {
    // Only a folder others may write to is closed: a shared group folder
    // (2775) keeps its mode, as the socket itself admits only its owner.
    error = Reason("cannot make " + directory.string() + " private");
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

void SetReadTimeout(int fd, int milliseconds) {
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

bool FromThisUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

// Reads until the peer closes, the timeout passes or more came than the
// request holds.
std::string ReadShortMessage(int connection) {
  std::string text;
  char buffer[16];
  while (text.size() <= kRaiseRequest.size()) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// The socket in the private directory `directoryFd`, at `path`.
int ListeningSocket(int directoryFd, const fs::path& path, std::string& error) {
  const std::optional<sockaddr_un> address = SocketAddress(path);
  if (!address) {
    error = "the socket path " + path.string() + " is too long";
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = Reason("cannot make a socket");
    return -1;
  }
  // We hold the lock: a socket file left here belongs to a window that died.
  ::unlinkat(directoryFd, kSocketName, 0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::fchmodat(directoryFd, kSocketName, 0600, 0) != 0 || ::listen(fd, 4) != 0) {
    error = Reason("cannot listen on " + path.string());
    ::close(fd);
    return -1;
  }
  return fd;
}

// A connection to the socket, tried until `deadline`: a window that is
// stopped accepts nobody, and a plain connect would then wait for ever once
// its queue is full. -1 when nobody took it in time.
int ConnectBefore(const sockaddr_un& address, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// What the window answers, read until `deadline` at the latest.
std::string ReadAnswerBefore(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  char buffer[16];
  while (text.size() < kRaiseAnswer.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace

struct InstanceGuard::Listener {
  std::thread thread;
};

fs::path InstanceDirectoryFrom(const char* xdgRuntimeDir, const fs::path& fallback) {
  if (std::optional<fs::path> runtime = AbsolutePath(xdgRuntimeDir)) return *runtime / "quillix";
  return fallback;
}

std::vector<fs::path> InstanceDirectoriesFrom(const char* xdgRuntimeDir,
                                              const std::optional<fs::path>& dataDirectory) {
  std::vector<fs::path> directories;
  if (std::optional<fs::path> runtime = AbsolutePath(xdgRuntimeDir)) {
    directories.push_back(*runtime / "quillix");
  }
  if (dataDirectory) directories.push_back(*dataDirectory);
  return directories;
}

std::unique_ptr<InstanceGuard> InstanceGuard::TryClaim(const fs::path& directory, Claim& claim,
                                                       std::string& error) {
  claim = Claim::Unavailable;
  const int directoryFd = OpenPrivateDirectory(directory, error);
  if (directoryFd < 0) return nullptr;
  const fs::path socketPath = directory / kSocketName;
  const int lockFd =
      ::openat(directoryFd, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    error = Reason("cannot open " + (directory / kLockName).string());
    ::close(directoryFd);
    return nullptr;
  }
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    if (!taken) error = Reason("cannot lock " + (directory / kLockName).string());
    ::close(lockFd);
    ::close(directoryFd);
    if (!taken) return nullptr;
    claim = Claim::OtherRunning;
    // The other window may have taken the lock a moment ago and not yet
    // listen: give it a little time, and no more.
    if (!AskToRaise(socketPath, kRaisePatienceMilliseconds)) {
      error = "another calculator window runs but does not answer";
    }
    return nullptr;
  }
  const int listenFd = ListeningSocket(directoryFd, socketPath, error);
  // Without a socket the lock still keeps a second window away.
  claim = listenFd >= 0 ? Claim::First : Claim::Unavailable;
  return std::unique_ptr<InstanceGuard>(
      new InstanceGuard(directoryFd, lockFd, listenFd, socketPath));
}

std::unique_ptr<InstanceGuard> InstanceGuard::TryClaim(const std::vector<fs::path>& directories,
                                                       Claim& claim, std::string& error) {
  claim = Claim::Unavailable;
  std::string reasons;
  for (const fs::path& directory : directories) {
    std::string reason;
    std::unique_ptr<InstanceGuard> guard = TryClaim(directory, claim, reason);
    // A lock taken, or found taken, settles it; only an unusable place
    // sends the claim on to the next one.
    if (guard || claim == Claim::OtherRunning) {
      error = reason;
      return guard;
    }
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  error = reasons.empty() ? "no directory for the window's lock" : reasons;
  return nullptr;
}

InstanceGuard::InstanceGuard(int directoryFd, int lockFd, int listenFd, fs::path socketPath)
    : directoryFd_(directoryFd),
      lockFd_(lockFd),
      listenFd_(listenFd),
      socketPath_(std::move(socketPath)) {}

InstanceGuard::~InstanceGuard() {
  StopListening();
  if (listenFd_ >= 0) {
    ::unlinkat(directoryFd_, kSocketName, 0);
    ::close(listenFd_);
  }
  ::close(lockFd_);  // releases the lock
  ::close(directoryFd_);
}

void InstanceGuard::Listen(std::function<void()> onRaise) {
  if (listenFd_ < 0 || listener_) return;
  onRaise_ = std::move(onRaise);
  listener_ = std::make_unique<Listener>();
  listener_->thread = std::thread([this] { ServeRequests(); });
}

void InstanceGuard::StopListening() {
  if (!listener_ || !listener_->thread.joinable()) return;
  ::shutdown(listenFd_, SHUT_RDWR);  // wakes the blocked accept
  listener_->thread.join();
}

void InstanceGuard::ServeRequests() {
  for (;;) {
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down
    }
    SetReadTimeout(connection, kRequestReadTimeoutMilliseconds);
    const bool wellFormed =
        FromThisUser(connection) && ReadShortMessage(connection) == kRaiseRequest;
    if (wellFormed) {
      onRaise_();
      // The answer tells the second start that a living window took it.
      [[maybe_unused]] const ssize_t sent =
          ::send(connection, kRaiseAnswer.data(), kRaiseAnswer.size(), MSG_NOSIGNAL);
    }
    ::close(connection);
  }
}

bool AskToRaise(const fs::path& socketPath, int patienceMilliseconds) {
  const std::optional<sockaddr_un> address = SocketAddress(socketPath);
  if (!address) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMilliseconds);
  const int fd = ConnectBefore(*address, deadline);
  if (fd < 0) return false;
  // The request fits the empty buffer of a new connection: it never waits.
  bool answered = ::send(fd, kRaiseRequest.data(), kRaiseRequest.size(), MSG_NOSIGNAL) ==
                  static_cast<ssize_t>(kRaiseRequest.size());
  ::shutdown(fd, SHUT_WR);  // the whole request: the window need not wait for more
  // A stopped window's socket still takes connections into its queue: only
  // its answer shows that it is alive and was raised.
  answered = answered && ReadAnswerBefore(fd, deadline) == kRaiseAnswer;
  ::close(fd);
  return answered;
}

}  // namespace quillix
