/*
 * Presents a calculator window to screen readers as a frame whose children have no widgets of
 * their own. Qt asks the factory for the window's interface, the list of living faces leads from
 * the widget to its tree, and the tree makes each child the first time it is asked for and keeps
 * its id. Children hold no text or rectangles: they read the session's current model at each
 * question. Changes of the model come in through one listener call, which drops children of a
 * replaced face and sends Qt the matching events.
 */
#include "shell/qt/accessible_face.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <utility>

namespace quillix {
namespace {

// Key must stay first and the others in child order: Child adds a label's number to Display to get
// its kind.
enum class Kind { Key, Display, Annunciators, Notification };
const QString kClick = QStringLiteral("click");
// Must equal the number of kinds after Key, since Announce takes the last child for the
// notification.
constexpr int kLabelCount = 3;  // display, annunciators, notification

QString Joined(const std::vector<std::string>& words) {
  QStringList list;
  for (const std::string& w : words) list << QString::fromStdString(w);
  return list.join(' ');
}

// The faces alive, so that the factory finds the tree of a widget.
std::vector<std::pair<QWidget*, AccessibleFace*>>& Faces() {
  // Made at the first call, so it does not depend on the order in which statics of other files are
  // set up.
  static std::vector<std::pair<QWidget*, AccessibleFace*>> faces;
  return faces;
}

// The window itself: a frame whose children are the tree's.
class WindowInterface : public QAccessibleWidget {
 public:
  explicit WindowInterface(QWidget* face) : QAccessibleWidget(face, QAccessible::Window) {}

  // The tree is looked up anew at each call: once its AccessibleFace has gone, the frame has no
  // children instead of a dangling pointer.
  int childCount() const override { return Tree() ? Tree()->ChildCount() : 0; }
  QAccessibleInterface* child(int index) const override {
    return Tree() ? Tree()->Child(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return Tree() ? Tree()->IndexOf(child) : -1;
  }
  QAccessibleInterface* focusChild() const override {
    return Tree() ? Tree()->FocusedKey() : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return Tree() ? Tree()->ChildAt(x, y) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(t);
  }

 private:
  AccessibleFace* Tree() const { return AccessibleFace::Of(widget()); }
};

}  // namespace

// A key, the display, the annunciators or the notification: virtual
// children read from the tree's model each time they are asked.
class FaceChild : public QAccessibleInterface,
                  public QAccessibleActionInterface,
                  public QAccessibleTextInterface {
 public:
  FaceChild(AccessibleFace* tree, Kind kind, int index) : tree_(tree), kind_(kind), index_(index) {}

  // A key's child can be held by Qt while the model's list gets shorter, so its index is checked
  // before the model is read. Labels exist with any list.
  bool isValid() const override {
    return kind_ != Kind::Key || index_ < static_cast<int>(tree_->Screen().keys.size());
  }
  QObject* object() const override { return nullptr; }
  // Null as long as Qt has made no native window for the face.
  QWindow* window() const override { return tree_->Face().window()->windowHandle(); }
  QAccessibleInterface* parent() const override { return tree_->FaceInterface(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    const AccessibleScreen& screen = tree_->Screen();
    // A label's name is its content, the value or the words themselves, because Whole and so the
    // text interface read it from here.
    if (t == QAccessible::Name) {
      switch (kind_) {
        case Kind::Key:
          return isValid() ? QString::fromStdString(screen.keys[index_].name) : QString();
        case Kind::Display:
          return QString::fromStdString(screen.display);
        case Kind::Annunciators:
          return Joined(screen.annunciators);
        case Kind::Notification:
          return tree_->Notice();
      }
    }
    // As the name is taken by the content, the description tells the display from the
    // annunciators.
    if (t == QAccessible::Description) {
      switch (kind_) {
        case Kind::Key:
          return isValid() ? QString::fromStdString(screen.keys[index_].description) : QString();
        case Kind::Display:
          return QStringLiteral("display");
        case Kind::Annunciators:
          return QStringLiteral("annunciators");
        case Kind::Notification:
          return QString();
      }
    }
    return {};
  }

  QRect rect() const override {
    const AccessibleScreen& screen = tree_->Screen();
    switch (kind_) {
      case Kind::Key:
        return isValid() ? tree_->OnScreen(screen.keys[index_].bounds) : QRect();
      case Kind::Display:
      case Kind::Notification:
        // The notification has no place of its own on the face and borrows the display's.
        return tree_->OnScreen(screen.displayBounds);
      case Kind::Annunciators:
        return tree_->OnScreen(screen.annunciatorBounds);
    }
    return {};
  }

  QAccessible::Role role() const override {
    switch (kind_) {
      case Kind::Key:
        return QAccessible::Button;
      case Kind::Notification:
        return QAccessible::Notification;
      default:
        return QAccessible::StaticText;
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (kind_ == Kind::Key && isValid()) {
      const AccessibleScreen& screen = tree_->Screen();
      s.focusable = true;
      // An empty focus equals no index. The model's focus counts here only while the window has
      // the keyboard.
      s.focused = screen.focus == index_ && tree_->Face().hasFocus();
      s.pressed = screen.keys[index_].pressed;
    }
    // Follows the flag that Announce turns before its hide and show events, so that state and
    // events agree.
    if (kind_ == Kind::Notification && !tree_->noticeShown_) s.invisible = true;
    if (kind_ == Kind::Display || kind_ == Kind::Annunciators) s.readOnly = true;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Both interfaces are implemented, but a kind is offered just the one that fits it. doAction
    // relies on this: a label is valid too, and its index 0 would pick the first key. The casts
    // must stay, since each base has its own address inside the object and void* forgets the type.
    if (type == QAccessible::ActionInterface && kind_ == Kind::Key) {
      return static_cast<QAccessibleActionInterface*>(this);
    }
    if (type == QAccessible::TextInterface && kind_ != Kind::Key) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return nullptr;
  }

  // A press, as the pen's, named as screen readers look for it.
  QStringList actionNames() const override { return {kClick}; }
  void doAction(const QString& name) override {
    if (name == kClick && isValid()) tree_->Tap(tree_->Screen().keys[index_].cell);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The label's text, read whole; nothing can be selected or typed.
  QString Whole() const { return text(QAccessible::Name); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // The end is exclusive: of "12.3400", text(0, 3) gives "12.", and an end past the text is cut to
  // what there is.
  QString text(int start, int end) const override { return Whole().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Whole().size()); }
  // Single characters have no known place: each reports the whole label's rectangle, and no point
  // finds one.
  QRect characterRect(int) const override { return rect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // One run over the whole text, whatever offset is asked, with no attributes.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  // Not owned. The tree deletes its children's interfaces in its destructor, so they do not
  // outlive it.
  AccessibleFace* tree_;
  Kind kind_;
  // Place in the model's list of keys; 0 for a label.
  int index_;
};

// Session and face are held by reference and must outlive this object, whose destructor still
// calls the session.
AccessibleFace::AccessibleFace(Session& session, QWidget& face, std::function<void(KeyCellId)> tap)
    : session_(session), face_(face), tap_(std::move(tap)) {
  Faces().emplace_back(&face, this);
  // The notification starts hidden with the present value: nothing is announced until the display
  // changes or Notify is called.
  notice_ = QString::fromStdString(session_.Accessibility().Current().display);
  session_.SetAccessibilityListener(this);
  session_.Accessibility();  // current from now on, brought up to date by every verb
}

// The listener goes first, so that no change arrives while the interfaces are being deleted.
// Labels are deleted only here, because they outlast a change of keys.
AccessibleFace::~AccessibleFace() {
  session_.SetAccessibilityListener(nullptr);
  ForgetKeys();
  for (QAccessible::Id id : labels_) {
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  std::erase_if(Faces(), [this](const auto& entry) { return entry.second == this; });
}

// Null for a widget without a tree, which makes the factory decline it.
AccessibleFace* AccessibleFace::Of(QWidget* face) {
  for (const auto& [widget, tree] : Faces()) {
    if (widget == face) return tree;
  }
  return nullptr;
}

// Null leaves the object to Qt's other factories. The face must therefore be in the list before
// its interface is first asked for. The interface returned belongs to Qt.
static QAccessibleInterface* FaceFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || AccessibleFace::Of(widget) == nullptr) return nullptr;
  return new WindowInterface(widget);
}

// Qt forgets its factories with its application, and keeps one copy of each.
void AccessibleFace::InstallFactory() {
  QAccessible::installFactory(FaceFactory);
}

// Goes through Qt's own lookup, so that a child's parent is the same object Qt knows for the
// window.
QAccessibleInterface* AccessibleFace::FaceInterface() const {
  return QAccessible::queryAccessibleInterface(&face_);
}

// Counted from the current model, so the labels' indices shift when a face has another number of
// keys.
int AccessibleFace::ChildCount() const {
  return static_cast<int>(Screen().keys.size()) + kLabelCount;
}

// Makes a child at the first request and returns the same one afterwards, which IndexOf needs to
// recognise it. The kind comes as an int because the enum is known in this file alone. An id of 0
// marks a child not made yet.
QAccessibleInterface* AccessibleFace::Part(std::vector<QAccessible::Id>& ids, int index, int kind) {
  if (index < 0) return nullptr;
  // Grows as far as asked: index 5 asked first gives six slots, five of them still 0.
  if (ids.size() <= static_cast<std::size_t>(index)) ids.resize(index + 1, 0);
  if (ids[index] == 0) {
    // Qt keeps the interface and its id until it is deleted here.
    const int place = kind == static_cast<int>(Kind::Key) ? index : 0;
    ids[index] = QAccessible::registerAccessibleInterface(
        new FaceChild(this, static_cast<Kind>(kind), place));
  }
  return QAccessible::accessibleInterface(ids[index]);
}

QAccessibleInterface* AccessibleFace::Child(int index) {
  const int keys = static_cast<int>(Screen().keys.size());
  if (index < 0 || index >= ChildCount()) return nullptr;
  if (index < keys) return Part(keys_, index, static_cast<int>(Kind::Key));
  // With 40 keys, index 41 is label 1, and Display + 1 is the annunciators.
  const int label = index - keys;
  return Part(labels_, label, static_cast<int>(Kind::Display) + label);
}

// Compares Qt's ids, not pointers. Slots not made yet hold 0 and match no interface.
int AccessibleFace::IndexOf(const QAccessibleInterface* child) const {
  const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == id) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    // The model's count, not keys_.size(): that list grows on demand and may be shorter than the
    // keys shown.
    if (labels_[i] == id) return static_cast<int>(Screen().keys.size() + i);
  }
  return -1;
}

// The key focused in the model, whether or not the window has the keyboard; state() asks that as
// well.
QAccessibleInterface* AccessibleFace::FocusedKey() {
  const std::optional<int> focus = Screen().focus;
  return focus ? Child(*focus) : nullptr;
}

// Finds keys only: a point on the display or the annunciators gives null. The point is in the same
// screen pixels as OnScreen's result.
QAccessibleInterface* AccessibleFace::ChildAt(int x, int y) {
  const std::vector<AccessibleKey>& keys = Screen().keys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (OnScreen(keys[i].bounds).contains(x, y)) return Child(static_cast<int>(i));
  }
  return nullptr;
}

// In the screen's own pixels, as screen readers and magnifiers take them:
// Qt's bridge hands rectangles over as they are, without its scale factor,
// and the model's bounds are device pixels of the window already. At a
// scale of 1 the two are the same.
QRect AccessibleFace::OnScreen(const Rect& bounds) const {
  // Only the corner is scaled. At a ratio of 1.5 a window at x 101 starts at 151.5, rounded to
  // 152, and a key at x 30 in it lies at 182 with its width unchanged.
  const double ratio = face_.devicePixelRatioF();
  const QPoint corner = face_.mapToGlobal(QPoint(0, 0));
  return QRect(static_cast<int>(std::lround(corner.x() * ratio)) + bounds.x,
               static_cast<int>(std::lround(corner.y() * ratio)) + bounds.y, bounds.w, bounds.h);
}

void AccessibleFace::Tap(KeyCellId cell) const {
  tap_(cell);
}

// Pointers got from Child for a key are dead after this; the next request makes a new interface.
void AccessibleFace::ForgetKeys() {
  for (QAccessible::Id id : keys_) {
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  keys_.clear();
}

// A value is spoken when a notification appears with it: Qt's bridge sends
// no announcement, and screen readers do not speak the text changes of an
// object without the focus.
void AccessibleFace::Announce(const QString& text) {
  QAccessibleInterface* notice = Child(ChildCount() - 1);
  // The flag turns before the event, so that a reader asking for the state in answer already finds
  // it hidden. The first announcement has nothing to hide.
  if (noticeShown_) {
    noticeShown_ = false;
    QAccessibleEvent hide(notice, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hide);
  }
  // Set before the event, as the new name is read from here.
  notice_ = text;
  QAccessibleEvent named(notice, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  noticeShown_ = true;
  QAccessibleEvent show(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&show);
}

// Child and ChildCount read the session's model, which must already be `now` when this is called.
// Keys come first and the focus last, so that the focus event names a button already announced.
void AccessibleFace::Changed(const AccessibleScreen& before, const AccessibleScreen& now,
                             const AccessibleChanges& what) {
  // With nobody listening no events are sent, but children of an old face must still go, and the
  // notice is kept current for a reader started later.
  if (!QAccessible::isActive()) {
    if (what.face) ForgetKeys();
    notice_ = QString::fromStdString(now.display);
    return;
  }
  if (what.face) {
    // Other keys: the old buttons go, the new ones come.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      // Never made, so nobody has heard of it.
      if (keys_[i] == 0) continue;
      QAccessibleEvent gone(QAccessible::accessibleInterface(keys_[i]),
                            QAccessible::ObjectDestroyed);
      QAccessible::updateAccessibility(&gone);
    }
    // Only after the events, which carry the old interfaces, and before the new keys, as Child
    // would otherwise return the old ones.
    ForgetKeys();
    for (std::size_t i = 0; i < now.keys.size(); ++i) {
      QAccessibleEvent made(Child(static_cast<int>(i)), QAccessible::ObjectCreated);
      QAccessible::updateAccessibility(&made);
    }
  } else if (what.bounds) {
    // Needed only when the keys stay: new ones are announced above and report their present
    // rectangles.
    for (std::size_t i = 0; i < now.keys.size(); ++i) {
      QAccessibleEvent moved(Child(static_cast<int>(i)), QAccessible::LocationChanged);
      QAccessible::updateAccessibility(&moved);
    }
  }
  // After a change of face the same index is another key, so old and new states cannot be
  // compared.
  if (what.pressed && !what.face) {
    for (std::size_t i = 0; i < now.keys.size() && i < before.keys.size(); ++i) {
      if (now.keys[i].pressed == before.keys[i].pressed) continue;
      // The event names the state that changed, not its new value: it is set for a release too,
      // and the reader takes the value from state().
      QAccessible::State pressed;
      pressed.pressed = true;
      QAccessibleStateChangeEvent change(Child(static_cast<int>(i)), pressed);
      QAccessible::updateAccessibility(&change);
    }
  }
  const int keys = static_cast<int>(now.keys.size());
  if (what.display) {
    QAccessibleInterface* display = Child(keys);
    // The whole text is replaced from position 0, not just the digits that differ.
    QAccessibleTextUpdateEvent text(display, 0, QString::fromStdString(before.display),
                                    QString::fromStdString(now.display));
    QAccessible::updateAccessibility(&text);
    Announce(QString::fromStdString(now.display));
  }
  // A text change without an announcement: the notification is kept for values and notices.
  if (what.annunciators) {
    QAccessibleTextUpdateEvent text(Child(keys + 1), 0, Joined(before.annunciators),
                                    Joined(now.annunciators));
    QAccessible::updateAccessibility(&text);
  }
  // A new face needs the event even when the focused index is the same, as the button there is a
  // new object.
  if ((what.focus || what.face) && now.focus && face_.hasFocus()) {
    QAccessibleEvent focus(Child(*now.focus), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

}  // namespace quillix
