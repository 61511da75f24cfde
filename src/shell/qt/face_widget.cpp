#include "shell/qt/face_widget.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <cmath>

#include "shell/qt/accessible_face.h"
#include "shell/qt/key_names.h"
#include "shell/software/software_canvas.h"

namespace quillix {
namespace {

// Fingers are numbered apart from the mouse, whose pointer is 0.
constexpr int kFirstFinger = 1;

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
  const std::optional<PcKey> key = PcKeyOf(event->key(), event->modifiers());
  if (!key) return QWidget::keyPressEvent(event);
  if (event->isAutoRepeat()) return;  // a held key presses once
  Deliver(session_.KeyDown(*key, KeyIdOf(*event)));
}

void FaceWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  Deliver(session_.KeyUp(KeyIdOf(*event)));
}

void FaceWidget::changeEvent(QEvent* event) {
  // A key held as the window lost the keyboard has its key-up go elsewhere.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    Deliver(session_.KeyboardLost());
  }
  QWidget::changeEvent(event);
}

}  // namespace quillix
