#include "shell/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <atomic>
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

// How long the listening thread waits for a connection before it looks
// whether it is to stop.
constexpr int kAcceptSliceMilliseconds = 100;

QString QtPath(const fs::path& path) {
  return QString::fromStdString(path.string());
}

bool FromThisUser(QLocalSocket& connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(connection.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                      &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

// The first line the peer sends, read until its end, the peer closes, the
// timeout passes or more came than the request holds. A second start keeps
// its connection open for the answer, so the line's end, not the peer's
// close, ends the request.
std::string ReadRequestLine(QLocalSocket& connection) {
  std::string text;
  const QDeadlineTimer deadline(kRequestReadTimeoutMilliseconds);
  while (text.size() <= kRaiseRequest.size() && !text.ends_with('\n')) {
    if (connection.bytesAvailable() == 0 &&
        !connection.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      break;
    }
    char byte = 0;
    if (connection.getChar(&byte)) text += byte;
  }
  return text;
}

// The server in the private directory `directoryFd`, at `path`, open to
// its user only.
std::unique_ptr<QLocalServer> ListeningServer(int directoryFd, const fs::path& path,
                                              std::string& error) {
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock: a socket file left here belongs to a window that died.
  // It goes through the directory's descriptor, never through a link.
  ::unlinkat(directoryFd, kSocketName, 0);
  if (!server->listen(QtPath(path))) {
    error = "cannot listen on " + path.string() + ": " + server->errorString().toStdString();
    return nullptr;
  }
  return server;
}

// What the window answers, read before `deadline` at the latest.
std::string ReadAnswerBefore(QLocalSocket& socket, const QDeadlineTimer& deadline) {
  std::string text;
  while (text.size() < kRaiseAnswer.size()) {
    if (socket.bytesAvailable() == 0 &&
        (deadline.hasExpired() ||
         !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))) {
      break;
    }
    text += socket.read(16).toStdString();
  }
  return text;
}

}  // namespace

struct InstanceGuard::Listener {
  std::unique_ptr<QThread> thread;
  std::atomic<bool> stop{false};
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
  std::unique_ptr<QLocalServer> server = ListeningServer(directoryFd, socketPath, error);
  // Without a server the lock still keeps a second window away.
  claim = server ? Claim::First : Claim::Unavailable;
  return std::unique_ptr<InstanceGuard>(
      new InstanceGuard(directoryFd, lockFd, std::move(server), socketPath));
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

InstanceGuard::InstanceGuard(int directoryFd, int lockFd, std::unique_ptr<QLocalServer> server,
                             fs::path socketPath)
    : directoryFd_(directoryFd),
      lockFd_(lockFd),
      server_(std::move(server)),
      socketPath_(std::move(socketPath)) {}

InstanceGuard::~InstanceGuard() {
  StopListening();
  server_.reset();   // closes the server and removes its socket file
  ::close(lockFd_);  // releases the lock
  ::close(directoryFd_);
}

void InstanceGuard::Listen(std::function<void()> onRaise) {
  if (!server_ || listener_) return;
  onRaise_ = std::move(onRaise);
  listener_ = std::make_unique<Listener>();
  QThread* owner = QThread::currentThread();
  listener_->thread.reset(QThread::create([this, owner] {
    ServeRequests();
    // Back to the thread that closes it, with the guard.
    server_->moveToThread(owner);
  }));
  // The server answers on the listening thread alone from now on.
  server_->moveToThread(listener_->thread.get());
  listener_->thread->start();
}

void InstanceGuard::StopListening() {
  if (!listener_ || !listener_->thread) return;
  listener_->stop = true;
  listener_->thread->wait();
  listener_->thread.reset();
}

void InstanceGuard::ServeRequests() {
  while (!listener_->stop.load()) {
    bool timedOut = false;
    if (!server_->waitForNewConnection(kAcceptSliceMilliseconds, &timedOut)) {
      if (timedOut) continue;
      return;  // the server failed
    }
    std::unique_ptr<QLocalSocket> connection(server_->nextPendingConnection());
    if (!connection) continue;
    connection->setParent(nullptr);
    // The request alone: anything sent with it makes it junk.
    const bool wellFormed = FromThisUser(*connection) &&
                            ReadRequestLine(*connection) == kRaiseRequest &&
                            connection->bytesAvailable() == 0;
    if (wellFormed) {
      onRaise_();
      // The answer tells the second start that a living window took it.
      connection->write(kRaiseAnswer.data(), static_cast<qint64>(kRaiseAnswer.size()));
      connection->waitForBytesWritten(kRequestReadTimeoutMilliseconds);
    }
    connection->abort();
  }
}

bool AskToRaise(const fs::path& socketPath, int patienceMilliseconds) {
  const QDeadlineTimer deadline(patienceMilliseconds);
  QLocalSocket socket;
  // A stopped window accepts nobody: the connection is tried until the
  // deadline, and never waits past it.
  for (;;) {
    socket.connectToServer(QtPath(socketPath));
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    socket.abort();
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bool answered = socket.write(kRaiseRequest.data(), static_cast<qint64>(kRaiseRequest.size())) ==
                      static_cast<qint64>(kRaiseRequest.size()) &&
                  socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
  // A stopped window's socket still takes connections into its queue: only
  // its answer shows that it is alive and was raised.
  answered = answered && ReadAnswerBefore(socket, deadline) == kRaiseAnswer;
  socket.abort();
  return answered;
}

}  // namespace quillix
