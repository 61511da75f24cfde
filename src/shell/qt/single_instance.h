#pragma once

// One calculator window per user. The first window holds a lock (flock) in a
// private directory and listens beside it on a local server (Qt's, open to
// this user only); a second
// start finds the lock taken, asks the first through the socket to come to
// the front and ends. The kernel drops the lock of a process that dies, so a
// crashed window never blocks a start. Batch runs do not take part; the lock
// beside the state file (state_file_lock.h) keeps every writer apart.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;

namespace quillix {

// XDG_RUNTIME_DIR/quillix, or the given fallback (the data directory) when
// XDG_RUNTIME_DIR is unset or not absolute.
std::filesystem::path InstanceDirectoryFrom(const char* xdgRuntimeDir,
                                            const std::filesystem::path& fallback);

// Where the window's lock is looked for, in order: XDG_RUNTIME_DIR/quillix
// when XDG_RUNTIME_DIR is absolute, then the data directory, which serves
// when the runtime directory cannot.
std::vector<std::filesystem::path> InstanceDirectoriesFrom(
    const char* xdgRuntimeDir, const std::optional<std::filesystem::path>& dataDirectory);

// The one request a second start sends, and the window's answer once it has
// taken it.
inline constexpr std::string_view kRaiseRequest = "raise\n";
inline constexpr std::string_view kRaiseAnswer = "raised\n";
// How long a second start waits for the first window to take its request.
inline constexpr int kRaisePatienceMilliseconds = 2000;

class InstanceGuard {
 public:
  enum class Claim {
    First,         // this process is the window; Listen for requests
    OtherRunning,  // another window runs and was asked to come to the front
    Unavailable,   // no lock, or no socket to be raised through: the window
                   // runs, and `error` says what is missing
  };

  // Takes the lock in `directory` (made 0700 when missing; refused when it
  // is a link or another user's). Gives a guard to keep for the window's
  // lifetime, or nothing when another window runs or no lock could be made.
  // When the other window does not take the raise request within
  // kRaisePatienceMilliseconds, the claim is still OtherRunning and `error`
  // says it does not answer.
  static std::unique_ptr<InstanceGuard> TryClaim(const std::filesystem::path& directory,
                                                 Claim& claim, std::string& error);
  // The same in the first of the directories where a lock can be had.
  static std::unique_ptr<InstanceGuard> TryClaim(
      const std::vector<std::filesystem::path>& directories, Claim& claim, std::string& error);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // Calls `onRaise` on a listening thread of its own for every well-formed
  // request of this user; anything else is read, ignored and closed. The
  // thread ends with the guard.
  void Listen(std::function<void()> onRaise);
  // Ends the listening thread; requests from now on wait unanswered.
  void StopListening();

  const std::filesystem::path& SocketPath() const { return socketPath_; }

 private:
  InstanceGuard(int directoryFd, int lockFd, std::unique_ptr<QLocalServer> server,
                std::filesystem::path socketPath);
  void ServeRequests();

  int directoryFd_;
  int lockFd_;
  std::unique_ptr<QLocalServer> server_;
  std::filesystem::path socketPath_;
  std::function<void()> onRaise_;
  struct Listener;
  std::unique_ptr<Listener> listener_;
};

// Sends the raise request to the window listening at `socketPath`; false
// when nobody answered it within `patienceMilliseconds` (the other window
// may still be starting, or be stopped): it never waits longer.
bool AskToRaise(const std::filesystem::path& socketPath, int patienceMilliseconds);

}  // namespace quillix
