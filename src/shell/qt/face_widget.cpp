#include "shell/qt/face_widget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTouchEvent>
#include <cmath>

#include "core/screens.h"
#include "keys/program_link.h"
#include "shell/qt/accessible_face.h"
#include "shell/qt/key_names.h"
#include "shell/qt/program_file.h"
#include "shell/qt/window_menu.h"
#include "shell/software/software_canvas.h"

namespace quillix {
namespace {

// Fingers are numbered apart from the mouse, whose pointer is 0.
constexpr int kFirstFinger = 1;
// How long a notice stays over the face.
constexpr int kNoticeMilliseconds = 2000;
// The key id of the menu's chords: no physical key has it.
constexpr int kMenuKeyId = -1;

bool OpensTheMenu(const QKeyEvent& event) {
  const Qt::KeyboardModifiers others = event.modifiers() & ~Qt::ShiftModifier;
  return (event.key() == Qt::Key_F10 && others == Qt::NoModifier) || event.key() == Qt::Key_Menu;
}

}  // namespace

int KeyIdOf(const QKeyEvent& event) {
  // The scan code stays the same whatever Shift did to the key; events
  // without one (made by a program) have the key's code.
  if (event.nativeScanCode() != 0) return static_cast<int>(event.nativeScanCode());
  return event.key();
}

FaceWidget::FaceWidget(Session& session, std::shared_ptr<GlyphRenderer> glyphs,
                       std::function<void()> afterInput)
    : session_(session), afterInput_(std::move(afterInput)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);  // a listing or a program link dropped on the face loads
  session_.SetCanvasFactory([this, glyphs](int width, int height, double zoom) {
    auto canvas = std::make_unique<SoftwareCanvas>(width, height, zoom, glyphs);
    canvas_ = canvas.get();
    return canvas;
  });
  AccessibleFace::InstallFactory();
  accessible_ = std::make_unique<AccessibleFace>(session_, *this, [this](KeyCellId cell) {
    // Asked from the bus: done once the bridge's call is answered.
    QMetaObject::invokeMethod(
        this, [this, cell] { Tap(cell); }, Qt::QueuedConnection);
  });
}

FaceWidget::~FaceWidget() {
  // The menu goes while the face is whole: what it asks of its parent as it
  // goes must find the face, not a widget half destroyed.
  delete menu_;
  accessible_.reset();
  session_.SetCanvasFactory({});
}

void FaceWidget::Tap(KeyCellId cell) {
  Update update = session_.PressCell(cell);
  update |= session_.Release(PressSource::Pen);
  Deliver(update);
}

double FaceWidget::Ratio() const {
  return devicePixelRatioF();
}

int FaceWidget::Device(double logical) const {
  return static_cast<int>(std::lround(logical * Ratio()));
}

WindowSize FaceWidget::DevicePixels(QSize size) const {
  return {Device(size.width()), Device(size.height())};
}

QSize FaceWidget::LogicalSize(WindowSize device) const {
  return {static_cast<int>(std::lround(device.width / Ratio())),
          static_cast<int>(std::lround(device.height / Ratio()))};
}

void FaceWidget::Show(const Update& update) {
  if (update.resize) resize(LogicalSize(*update.resize));
  if (update.repaint) this->update();
  if (update.zoomLimit) SayZoomLimit(*update.zoomLimit);
}

// Seen for a moment over the face, and heard as a value is.
void FaceWidget::SayZoomLimit(ZoomLimit limit) {
  const QString text = limit == ZoomLimit::Largest
                           ? QStringLiteral("The face is as large as the screen allows")
                           : QStringLiteral("The face is as small as it can be read");
  QToolTip::showText(mapToGlobal(rect().center()), text, this, rect(), kNoticeMilliseconds);
  if (QAccessible::isActive()) accessible_->Notify(text);
}

void FaceWidget::Deliver(const Update& update) {
  Show(update);
  if (afterInput_) afterInput_();
}

void FaceWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (canvas_ == nullptr) return;
  const Picture& pixels = canvas_->Pixels();
  // The canvas holds device pixels: painted one for one, crisp at any ratio.
  QImage image(reinterpret_cast<const uchar*>(pixels.pixels.data()), pixels.pixelWidth,
               pixels.pixelHeight, pixels.pixelWidth * static_cast<int>(sizeof(Colour)),
               QImage::Format_RGBX8888);
  image.setDevicePixelRatio(Ratio());
  const WindowSize window = DevicePixels(size());
  const QPointF corner((window.width - pixels.pixelWidth) / 2 / Ratio(),
                       (window.height - pixels.pixelHeight) / 2 / Ratio());
  painter.drawImage(corner, image);
}

void FaceWidget::resizeEvent(QResizeEvent*) {
  const WindowSize device = DevicePixels(size());
  Deliver(session_.Resize(device.width, device.height));
}

void FaceWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  Deliver(session_.PenDown(Device(event->position().x()), Device(event->position().y())));
}

void FaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  Deliver(session_.PenUp());
}

bool FaceWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      Touch(static_cast<QTouchEvent*>(event));
      return true;  // taken: Qt makes no mouse press of it
    default:
      return QWidget::event(event);
  }
}

// One press per finger: each finger down presses the key under it, and
// lifting it releases only that press.
void FaceWidget::Touch(QTouchEvent* event) {
  Update update;
  for (const QEventPoint& point : event->points()) {
    const int finger = kFirstFinger + point.id();
    if (event->type() == QEvent::TouchCancel) {
      update |= session_.PenUp(finger);
      continue;
    }
    switch (point.state()) {
      case QEventPoint::Pressed:
        update |=
            session_.PenDown(Device(point.position().x()), Device(point.position().y()), finger);
        break;
      case QEventPoint::Released:
        update |= session_.PenUp(finger);
        break;
      default:
        break;
    }
  }
  event->accept();
  Deliver(update);
}

void FaceWidget::keyPressEvent(QKeyEvent* event) {
  if (OpensTheMenu(*event)) {
    // Beside the key in the ring, else at the window's middle.
    QPoint where = rect().center();
    if (const std::optional<KeyCellId> focus = session_.FocusedKey()) {
      for (const AccessibleKey& key : session_.Accessibility().Current().keys) {
        if (key.cell == *focus) {
          where = QPoint(static_cast<int>((key.bounds.x + key.bounds.w) / Ratio()),
                         static_cast<int>((key.bounds.y + key.bounds.h) / Ratio()));
        }
      }
    }
    return OpenMenu(mapToGlobal(where));
  }
  const std::optional<PcKey> key = PcKeyOf(event->key(), event->modifiers());
  if (!key) return QWidget::keyPressEvent(event);
  if (event->isAutoRepeat()) return;  // a held key presses once
  Deliver(session_.KeyDown(*key, KeyIdOf(*event)));
}

void FaceWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  Deliver(session_.KeyUp(KeyIdOf(*event)));
}

namespace {

// What a drop carries when it is a program: one local file (a listing), or
// a program link, as an address or as text.
struct DroppedProgram {
  std::optional<std::filesystem::path> file;
  std::optional<std::string> link;
};

std::optional<DroppedProgram> ProgramDropped(const QMimeData* data) {
  if (data == nullptr) return std::nullopt;
  if (data->hasUrls() && data->urls().size() == 1) {
    const QUrl url = data->urls().front();
    if (url.isLocalFile()) return DroppedProgram{url.toLocalFile().toStdString(), std::nullopt};
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    if (IsProgramLink(address)) return DroppedProgram{std::nullopt, address};
  }
  if (data->hasText()) {
    const std::string text = data->text().trimmed().toStdString();
    if (IsProgramLink(text)) return DroppedProgram{std::nullopt, text};
  }
  return std::nullopt;
}

}  // namespace

void FaceWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (ProgramDropped(event->mimeData())) event->acceptProposedAction();
}

void FaceWidget::dropEvent(QDropEvent* event) {
  const std::optional<DroppedProgram> dropped = ProgramDropped(event->mimeData());
  if (!dropped) return;
  event->acceptProposedAction();
  // Asked after the drop has ended: the desktop's drag must not wait on it.
  QMetaObject::invokeMethod(
      this,
      [this, program = *dropped] {
        if (program.file) {
          OpenProgram(*program.file);
        } else {
          OpenProgramLink(this, session_, *program.link, [this](const Update& u) { Deliver(u); });
        }
      },
      Qt::QueuedConnection);
}

void FaceWidget::OpenProgram(const std::filesystem::path& file) {
  OpenProgramFile(this, session_, file, [this](const Update& u) { Deliver(u); });
}

void FaceWidget::contextMenuEvent(QContextMenuEvent* event) {
  OpenMenu(event->globalPos());
}

void FaceWidget::OpenMenu(QPoint where) {
  const auto about = [this] {
    QMessageBox::about(this, QStringLiteral("About Quillix"),
                       QStringLiteral("<p><b>Quillix %1</b></p><p>A programmable scientific "
                                      "calculator in Reverse Polish Notation.</p>")
                           .arg(QStringLiteral(QUILLIX_VERSION)));
  };
  if (menu_ == nullptr) {
    const auto show = [this](const Update& update) { Deliver(update); };
    WindowActs acts{[this, show] { ChooseProgramFile(this, session_, show); },
                    [this] { SaveProgramFile(this, session_); },
                    [this] { Deliver(session_.ShowScreen(kMemoryScreen)); },
                    [this] { Deliver(session_.ShowScreen(kKeystrokesScreen)); },
                    [this] { ShowShortcutsWindow(this); },
                    about};
    menu_ =
        MakeMenu(this, MenuLines(std::move(acts)), [this](const PcKey& key) { PressChord(key); });
  }
  menu_->popup(where);
}

void FaceWidget::PressChord(const PcKey& key) {
  Deliver(session_.KeyDown(key, kMenuKeyId));
  Deliver(session_.KeyUp(kMenuKeyId));
}

void FaceWidget::changeEvent(QEvent* event) {
  // A key held as the window lost the keyboard has its key-up go elsewhere.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    Deliver(session_.KeyboardLost());
  }
  QWidget::changeEvent(event);
}

}  // namespace quillix
