#pragma once

// The calculator's face as a Qt widget: Qt's input events turned into the
// session's verbs, and the session's canvas painted at the screen's device
// pixel ratio. It decides nothing of its own about keys, layouts or saving.
// The session works in device pixels; the widget converts at its edge.

#include <QMenu>
#include <QTouchEvent>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "shell/session.h"

namespace quillix {

class AccessibleFace;
class GlyphRenderer;
class SoftwareCanvas;

class FaceWidget : public QWidget {
 public:
  // `afterInput` runs after every verb the widget gave the session (the
  // shell saves, polls and closes there).
  FaceWidget(Session& session, std::shared_ptr<GlyphRenderer> glyphs,
             std::function<void()> afterInput);
  ~FaceWidget() override;

  // Does what a verb asked of the window: a new size, new pixels.
  void Show(const Update& update);
  // The session's size in device pixels of a window size in Qt's.
  WindowSize DevicePixels(QSize size) const;
  QSize LogicalSize(WindowSize device) const;
  double Ratio() const;
  // The window's menu at that place on the screen.
  void OpenMenu(QPoint where);
  // The listing in `file` becomes the program, once the user agrees.
  void OpenProgram(const std::filesystem::path& file);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Tab moves the ring on the face, not Qt's focus between widgets.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void Deliver(const Update& update);
  void Touch(QTouchEvent* event);
  int Device(double logical) const;

  // Presses and releases the key as the pen does (a screen reader's click).
  void Tap(KeyCellId cell);
  void SayZoomLimit(ZoomLimit limit);
  // A chord pressed and released, as from the keyboard (the menu's).
  void PressChord(const PcKey& key);

  Session& session_;
  std::function<void()> afterInput_;
  SoftwareCanvas* canvas_ = nullptr;
  std::unique_ptr<AccessibleFace> accessible_;
  // One menu for the window's life: screen readers keep hold of what they
  // were shown.
  QMenu* menu_ = nullptr;
};

// Tells two presses of one physical key apart: the key-up of a key
// released early must not release another.
int KeyIdOf(const QKeyEvent& event);

}  // namespace quillix
