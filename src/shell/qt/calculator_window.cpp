/*
 * Runs the calculator's window from the first checks to the last save. Fonts and display are
 * checked, the window and the state file claimed, and the session started before a widget exists;
 * a refusal on the way ends the run early. While Qt's event loop runs, input and timers reach the
 * session and then WindowLoop, which shows the result, closes the window on request and sets the
 * timer for the next save.
 */
#include "shell/qt/calculator_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <iostream>
#include <memory>
#include <optional>

#include "shell/qt/face_widget.h"
#include "shell/qt/help_launcher.h"
#include "shell/qt/qt_platform.h"
#include "shell/qt/window_start.h"
#include "shell/session.h"
#include "shell/software/software_canvas.h"
#include "shell/state_file_messages.h"

namespace quillix {
namespace {

constexpr const char* kTitle = "Quillix";

// The session between Qt's events: what the engine asked for is shown, the
// state file is written as work is done, and ON closes the window.
class WindowLoop {
 public:
  explicit WindowLoop(Session& session) : session_(session) {
    // One shot at a time: each pass through AfterInput decides anew whether and when the next one
    // is due.
    saveTimer_.setSingleShot(true);
    QObject::connect(&saveTimer_, &QTimer::timeout, [this] { AfterInput(); });
  }

  void SetFace(FaceWidget* face) { face_ = face; }

  // Does nothing without a face, that is, before the widget is made and after it is detached at
  // the end. An exit returns before the save, which is left to SaveAtEnd.
  void AfterInput() {
    if (face_ == nullptr) return;
    face_->Show(session_.Poll());
    if (session_.ExitRequested()) {
      face_->close();
      return;
    }
    const std::optional<int> due = SaveWhenDue();
    if (due) {
      // Starting a running timer replaces its delay, so there is never more than one save waiting.
      saveTimer_.start(*due);
    } else {
      saveTimer_.stop();
    }
  }

 private:
  // A failing write is said once; the exit's save says it again, in a
  // message.
  std::optional<int> SaveWhenDue() {
    std::string error;
    const std::optional<int> due = session_.SaveWhenDue(error);
    if (!error.empty() && !saveFailureSaid_) {
      saveFailureSaid_ = true;
      std::cerr << "quillix: cannot write the state file " << session_.StateFile()->string() << " ("
                << error << "); trying again as work goes on\n";
    }
    TellAboutStateFile(session_);
    return due;
  }

  Session& session_;
  FaceWidget* face_ = nullptr;
  QTimer saveTimer_;
  bool saveFailureSaid_ = false;
};

// The guide at that section, opened by the desktop; when nothing opens it,
// the window says where it is.
void OpenGuideAt(QWidget* window, const std::string& section) {
  const std::optional<std::filesystem::path> guide = FindGuide();
  if (!guide) {
    QMessageBox::information(window, QStringLiteral("Quillix: help"),
                             QStringLiteral("The guide is not installed."));
    return;
  }
  const QUrl url(QString::fromStdString(FileUrl(*guide, section)));
  if (QDesktopServices::openUrl(url)) return;
  QMessageBox::information(
      window, QStringLiteral("Quillix: help"),
      QStringLiteral("Nothing on this desktop opens the guide. It is the file\n%1\n(section %2).")
          .arg(QString::fromStdString(guide->string()), QString::fromStdString(section)));
}

// Qt takes the command line of the process; the calculator's own options
// are read already, so it is given only the program's name.
int argumentCount = 1;
// Qt keeps references to the count and the arguments as long as the application lives, hence
// variables outside any function, and a writable array instead of a literal.
char programName[] = "quillix";
char* arguments[] = {programName, nullptr};

// The order of the locals matters, as they are destroyed in reverse: the session before the
// platform it uses, and the application last.
int RunWindow(const WindowOptions& options, std::shared_ptr<GlyphRenderer> glyphs) {
  QApplication application(argumentCount, arguments);
  QApplication::setApplicationName(kTitle);
  QApplication::setDesktopFileName("quillix");
  SetApplicationIcon();
  // Null except while the widget lives. The callbacks below hold a reference to this variable and
  // so see it change.
  FaceWidget* face = nullptr;
  CloseOnSignals([&face] {
    if (face != nullptr) face->close();
  });
  InstanceClaim claim = ClaimTheWindow();
  if (claim.otherRuns) return kAnotherWindowRuns;

  WindowStateFile state;
  if (const int refused = ClaimStateFile(options, state)) return refused;

  Session* sessionPointer = nullptr;
  WindowLoop* loopPointer = nullptr;
  QtPlatform platform(
      [&](TimerId id) {
        // Stands for the other two pointers as well: both are set before the face is.
        if (face == nullptr) return;
        face->Show(sessionPointer->Timer(id));
        loopPointer->AfterInput();
      },
      [&] { loopPointer->AfterInput(); });
  Session session(platform, options.screen, options.skin);
  // The session holds the lock before Start reads the file.
  session.HoldStateFileLock(std::move(state.lock), kWindowHolder);
  sessionPointer = &session;
  platform.SetHelp([&] {
    // Asked by a verb, which holds the machine: the guide opens after it.
    const std::string section(GuideSectionFor(session.Machine()));
    // The section is copied, because the machine may change before this runs; the face is looked
    // at then, as the window may have gone.
    QTimer::singleShot(0, [&face, section] {
      if (face != nullptr) OpenGuideAt(face, section);
    });
  });
  const StartUpReport report = session.Start(state.file, options.layout);
  if (state.file && report.load.outcome == LoadOutcome::Refused) {
    return RefuseStateFile(state.file->string(), report.load.problem);
  }
  if (session.StateFile()) ReportStartUp(report, session.StateFile()->string(), std::cerr);
  // Named so that it lasts as long as the window runs; declared after the session, it goes before
  // it.
  const SaveWhenTheDisplayGoes displayLoss(session);

  WindowLoop loop(session);
  loopPointer = &loop;
  const std::optional<std::filesystem::path> settingsFile = WindowSettingsPath();
  const WindowSettings settings =
      settingsFile ? LoadWindowSettings(*settingsFile) : WindowSettings{};
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
  const WindowStart start = PlanWindow(session, options, settings, ratio);

  int status = 0;
  {
    // In a block of its own, so that the widget is destroyed before the loop and the session it
    // refers to.
    FaceWidget widget(session, glyphs, [&loop] { loop.AfterInput(); });
    face = &widget;
    loop.SetFace(&widget);
    widget.setWindowTitle(kTitle);
    widget.setMinimumSize(start.minimum);
    widget.resize(start.size);
    if (start.place) widget.move(*start.place);
    // The session lays out in device pixels, the widget in Qt's. The first picture is given before
    // the window is shown.
    const WindowSize device = widget.DevicePixels(start.size);
    widget.Show(session.Resize(device.width, device.height));
    widget.show();
    if (claim.guard) {
      claim.guard->Listen([&widget] {
        // From the guard's thread: the window comes forward on its own.
        QMetaObject::invokeMethod(
            &widget,
            [&widget] {
              widget.showNormal();
              widget.raise();
              widget.activateWindow();
            },
            Qt::QueuedConnection);
      });
    }
    if (options.started) options.started();
    // A signal or an exit may come before the event loop starts, and a close at that point would
    // not end a loop begun later.
    if (!ClosedBySignal() && !session.ExitRequested()) QApplication::exec();
    // The listener's callback refers to the widget, so it must stop before the widget goes.
    if (claim.guard) claim.guard->StopListening();
    // From here AfterInput and the callbacks that check the face do nothing, while SaveAtEnd still
    // has the widget to read.
    loop.SetFace(nullptr);
    face = nullptr;
    status = SaveAtEnd(session, widget, ratio, settingsFile);
  }
  return status;
}

}  // namespace

int RunCalculatorWindow(const WindowOptions& options) {
  std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  if (!fonts) {
    std::cerr << "quillix: " << MissingFontsAdvice() << "\n";
    return 1;
  }
  // Checked before QApplication is made, which ends the process by itself when it cannot reach a
  // display.
  if (const int failed = CheckDisplay()) return failed;
  return RunWindow(options, MakeGlyphRenderer(*fonts));
}

}  // namespace quillix
