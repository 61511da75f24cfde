#include "shell/qt/qt_platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <chrono>
#include <iostream>
#include <thread>

#include "shell/qt/help_launcher.h"

namespace quillix {

QtPlatform::QtPlatform(std::function<void(TimerId)> onTimer, std::function<void()> onWake)
    : onTimer_(std::move(onTimer)), onWake_(std::move(onWake)) {}

QtPlatform::~QtPlatform() = default;

std::int64_t QtPlatform::NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QTimer* QtPlatform::TimerOf(TimerId id) {
  std::unique_ptr<QTimer>& timer = timers_[id];
  if (!timer) {
    // One QTimer per engine timer for the window's life: a tick may start
    // or stop its own timer, which must then still exist. A stopped QTimer
    // delivers no tick that was due before it stopped.
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, &context_, [this, id] { onTimer_(id); });
  }
  return timer.get();
}

void QtPlatform::StartTimer(TimerId id, int milliseconds) {
  TimerOf(id)->start(milliseconds > 0 ? milliseconds : 1);  // a restart when it runs
}

void QtPlatform::StopTimer(TimerId id) {
  const auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

void QtPlatform::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::optional<std::string> QtPlatform::ClipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

void QtPlatform::RequestRedraw() {
  redrawRequested_ = true;
  if (context_.thread() == QThread::currentThread()) return;
  // From the worker: one wake waits in the queue at a time, however often
  // the run asks.
  if (wakePosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        wakePosted_ = false;
        onWake_();
      },
      Qt::QueuedConnection);
}

void QtPlatform::ShowHelp() {
  if (help_) {
    help_();
  } else {
    OpenGuide(std::cerr);
  }
}

}  // namespace quillix
