#pragma once

// The face on the desktop's accessibility bus, through Qt's own AT-SPI
// bridge: the window as a frame whose virtual children are one push button
// per key (name, shifted functions, rectangle, press action, focused and
// pressed states), the display and the annunciators as labels with text,
// and a notification shown anew for every value, which is what screen
// readers speak. All of it is read from the session's toolkit-free model.

#include <QAccessible>
#include <functional>
#include <vector>

#include "shell/accessibility.h"
#include "shell/session.h"

class QWidget;

namespace quillix {

class AccessibleFace : public AccessibilityListener {
 public:
  // `tap` presses and releases a key as the pen does, on the window's
  // thread; `ratio` gives device pixels per Qt pixel.
  AccessibleFace(Session& session, QWidget& face, std::function<void(KeyCellId)> tap);
  ~AccessibleFace() override;
  AccessibleFace(const AccessibleFace&) = delete;
  AccessibleFace& operator=(const AccessibleFace&) = delete;

  // Qt asks for the face's interface through this factory.
  static void InstallFactory();

  void Changed(const AccessibleScreen& before, const AccessibleScreen& now,
               const AccessibleChanges& what) override;

  // What the face's interface shows, in child order: the keys, the display,
  // the annunciators, the notification.
  int ChildCount() const;
  QAccessibleInterface* Child(int index);
  int IndexOf(const QAccessibleInterface* child) const;
  QAccessibleInterface* FocusedKey();
  QAccessibleInterface* ChildAt(int x, int y);

  const AccessibleScreen& Screen() const { return session_.Accessibility().Current(); }
  QWidget& Face() const { return face_; }
  QAccessibleInterface* FaceInterface() const;
  // Window pixels of the model on the screen, in the screen's pixels.
  QRect OnScreen(const Rect& bounds) const;
  void Tap(KeyCellId cell) const;
  // Says a short notice through the notification, as a value is said.
  void Notify(const QString& text) { Announce(text); }
  // What the notification says: the last value announced.
  const QString& Notice() const { return notice_; }

  static AccessibleFace* Of(QWidget* face);

 private:
  QAccessibleInterface* Part(std::vector<QAccessible::Id>& ids, int index, int role);
  void ForgetKeys();
  void Announce(const QString& text);

  Session& session_;
  QWidget& face_;
  std::function<void(KeyCellId)> tap_;
  std::vector<QAccessible::Id> keys_;
  std::vector<QAccessible::Id> labels_;  // display, annunciators, notification
  QString notice_;
  bool noticeShown_ = false;

  friend class FaceChild;
};

}  // namespace quillix
