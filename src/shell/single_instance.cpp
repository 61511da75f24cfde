/*
 * Keeps one window to a directory: an exclusive lock on a file there decides who is first, and a
 * Unix socket beside it carries a later start's request to raise the window. TryClaim takes the
 * lock before it touches the socket. The winner gets a guard, whose Listen starts a thread that
 * answers requests through a callback; the loser sends the request with AskToRaise and gets no
 * guard. The lock is held until the guard is destroyed.
 */
#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/data_directory.h"

namespace quillix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = "window.lock";
constexpr const char* kSocketName = "window.socket";
// Bounds each read. Connections are served one at a time, so a silent peer would otherwise hold up
// later requests and the join in StopListening.
constexpr int kRequestReadTimeoutMilliseconds = 500;

std::string Reason(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Nothing when the path and its terminating null do not fit: with Linux's 108-byte sun_path, 107
// characters is the longest taken.
std::optional<sockaddr_un> SocketAddress(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// The directory is the socket's only protection on some systems: it must be
// ours and closed to everyone else.
bool MakePrivateDirectory(const fs::path& directory, std::string& error) {
  if (!EnsureDirectory(directory, error)) return false;
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    error = Reason("cannot inspect " + directory.string());
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    error = directory.string() + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && ::chmod(directory.c_str(), 0700) != 0) {
    error = Reason("cannot make " + directory.string() + " private");
    return false;
  }
  return true;
}

// Split because tv_usec must stay below a million: 500 ms becomes 0 s and 500000 µs.
void SetReadTimeout(int fd, int milliseconds) {
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// The kernel records these credentials at connect time, so they do not depend on anything the peer
// sends.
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
  // One byte beyond the request is enough to make the caller's comparison fail, so reading on is
  // pointless. A timeout shows as a failed read and ends the loop with whatever had come.
  while (text.size() <= kRaiseRequest.size()) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

int ListeningSocket(const fs::path& path, std::string& error) {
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
  ::unlink(path.c_str());
  // bind creates the file with the umask's mode; chmod narrows it before listen, and until listen
  // every connect is refused.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
    // The reason is built before close, which may change errno.
    error = Reason("cannot listen on " + path.string());
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Kept after its thread is joined, so a guard listens at most once.
struct InstanceGuard::Listener {
  std::thread thread;
};

// A runtime directory of /run/user/1000 gives /run/user/1000/quillix; the fallback is used as it
// stands, with no subfolder added.
fs::path InstanceDirectoryFrom(const char* xdgRuntimeDir, const fs::path& fallback) {
  if (std::optional<fs::path> runtime = AbsolutePath(xdgRuntimeDir)) return *runtime / "quillix";
  return fallback;
}

std::unique_ptr<InstanceGuard> InstanceGuard::TryClaim(const fs::path& directory, Claim& claim,
                                                       std::string& error) {
  // Set first, so that every early return below reports it unless it says otherwise.
  claim = Claim::Unavailable;
  if (!MakePrivateDirectory(directory, error)) return nullptr;
  const fs::path lockPath = directory / kLockName;
  const fs::path socketPath = directory / kSocketName;
  // O_CLOEXEC matters for the lock: a program started from here would share the open file and keep
  // the lock held after this process ends. O_NOFOLLOW refuses a symbolic link under the lock's
  // name.
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    error = Reason("cannot open " + lockPath.string());
    return nullptr;
  }
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    if (!taken) error = Reason("cannot lock " + lockPath.string());
    ::close(lockFd);
    if (!taken) return nullptr;
    // Stands whether or not the request below gets through; its result is not used.
    claim = Claim::OtherRunning;
    // The other window may have taken the lock a moment ago and not yet
    // listen: give it a little time.
    AskToRaise(socketPath, 2000);
    return nullptr;
  }
  // On failure the caller gets a guard together with a filled error and Claim::Unavailable, so a
  // null guard alone does not tell the cases apart.
  const int listenFd = ListeningSocket(socketPath, error);
  // Without a socket the lock still keeps a second window away.
  claim = listenFd >= 0 ? Claim::First : Claim::Unavailable;
  return std::unique_ptr<InstanceGuard>(new InstanceGuard(lockFd, listenFd, socketPath));
}

// Takes over both descriptors; listenFd is -1 when only the lock was won.
InstanceGuard::InstanceGuard(int lockFd, int listenFd, fs::path socketPath)
    : lockFd_(lockFd), listenFd_(listenFd), socketPath_(std::move(socketPath)) {}

// The thread is joined before its descriptor closes, and the socket file goes while the lock is
// still held: unlinked later, it could be the next window's.
InstanceGuard::~InstanceGuard() {
  StopListening();
  if (listenFd_ >= 0) {
    ::unlink(socketPath_.c_str());
    ::close(listenFd_);
  }
  ::close(lockFd_);  // releases the lock
}

// The callback runs on the listener thread and is stored before that thread starts. It must not
// stop or destroy the guard, as the thread would then join itself.
void InstanceGuard::Listen(std::function<void()> onRaise) {
  if (listenFd_ < 0 || listener_) return;
  onRaise_ = std::move(onRaise);
  listener_ = std::make_unique<Listener>();
  listener_->thread = std::thread([this] { ServeRequests(); });
}

void InstanceGuard::StopListening() {
  // After a first stop the thread is no longer joinable, so the destructor may call this again.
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
    ::close(connection);
    if (wellFormed) onRaise_();
  }
}

// True means the bytes were handed to the socket, not that a window was raised. The deadline is
// checked after an attempt, so a patience of 0 still tries once; 2000 allows about 40 tries.
bool AskToRaise(const fs::path& socketPath, int patienceMilliseconds) {
  const std::optional<sockaddr_un> address = SocketAddress(socketPath);
  if (!address) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMilliseconds);
  for (;;) {
    // A new socket for each try: POSIX leaves a socket's state unspecified after a failed connect.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
      const bool sent = ::send(fd, kRaiseRequest.data(), kRaiseRequest.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(kRaiseRequest.size());
      ::close(fd);
      return sent;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace quillix
