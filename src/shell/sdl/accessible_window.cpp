/*
 * Presents the session's accessibility model to ATK as a tree of objects and feeds that tree to
 * the AT-SPI bridge. AtkTree owns the objects and listens to the model: a change there becomes ATK
 * signals, and a new face replaces the key buttons. Questions come the other way, through C
 * functions in the GObject classes, which follow an object's `tree` pointer and answer from the
 * model as it is at that moment. Clicks are only queued, for the window's loop to collect. Start
 * needs its order: tree, then root and utility functions, then the bridge, which asks for them.
 */
#include "shell/sdl/accessible_window.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "shell/accessibility.h"

namespace quillix {
namespace {

class AtkTree;

// The C functions are shared by all the objects, so the tree tells them apart by this value.
enum class Part { Application, Frame, Display, Annunciators, Key };

// The GObject side of every accessible: plain C structs, as GLib wants them.
struct QuillixAccessible {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent type.
  AtkObject parent;
  // Borrowed, not counted; Make sets it straight after the object is created.
  AtkTree* tree;
  Part part;
  int index;  // a key's place in the model's list; -1 once the face has gone
};
struct QuillixAccessibleClass {
  AtkObjectClass parent_class;
};
// The derived types add no data. Each exists to carry one more interface than the base, which has
// only the component one: action for keys, text for the two labels, window for the frame.
struct QuillixKey {
  QuillixAccessible parent;
};
struct QuillixKeyClass {
  QuillixAccessibleClass parent_class;
};
struct QuillixText {
  QuillixAccessible parent;
};
struct QuillixTextClass {
  QuillixAccessibleClass parent_class;
};
struct QuillixFrame {
  QuillixAccessible parent;
};
struct QuillixFrameClass {
  QuillixAccessibleClass parent_class;
};

// Declared ahead because the type macros below name them.
void quillix_component_init(AtkComponentIface* iface);
void quillix_action_init(AtkActionIface* iface);
void quillix_text_iface_init(AtkTextIface* iface);
// A window has no methods of its own, only the signals that say it was
// activated or deactivated, which screen readers follow.
void quillix_window_init(AtkWindowIface*) {}

// Besides the get_type function, each macro defines a static parent_class pointer; RefStateSet
// needs the one made here to reach AtkObject's own version.
G_DEFINE_TYPE_WITH_CODE(QuillixAccessible, quillix_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, quillix_component_init))
G_DEFINE_TYPE_WITH_CODE(QuillixKey, quillix_key, quillix_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, quillix_action_init))
G_DEFINE_TYPE_WITH_CODE(QuillixText, quillix_text, quillix_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, quillix_text_iface_init))
G_DEFINE_TYPE_WITH_CODE(QuillixFrame, quillix_frame, quillix_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, quillix_window_init))

QuillixAccessible* Self(gpointer object) {
  // An unchecked cast. It also serves AtkAction, AtkText and AtkComponent pointers, because a
  // GObject interface pointer is the instance's own address.
  return reinterpret_cast<QuillixAccessible*>(object);
}

// Puts a space before a word only when something is already there: {"A", "B"} gives "A B", and an
// empty list gives "".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// The accessibles of one window, kept in step with the session's model.
class AtkTree : public AccessibleWindow, public AccessibilityListener {
 public:
  // Builds from the root down, as each child is given its parent, and registers as listener last,
  // so that Changed cannot arrive while a label is still null or the keys are half made.
  AtkTree(Session& session, WindowOrigin origin) : session_(session), origin_(std::move(origin)) {
    application_ = Make(quillix_accessible_get_type(), Part::Application, ATK_ROLE_APPLICATION);
    atk_object_set_name(application_, "Quillix");
    frame_ = Make(quillix_frame_get_type(), Part::Frame, ATK_ROLE_FRAME);
    atk_object_set_name(frame_, "Quillix");
    atk_object_set_parent(frame_, application_);
    display_ = Make(quillix_text_get_type(), Part::Display, ATK_ROLE_LABEL);
    atk_object_set_description(display_, "display");
    atk_object_set_parent(display_, frame_);
    annunciators_ = Make(quillix_text_get_type(), Part::Annunciators, ATK_ROLE_LABEL);
    atk_object_set_description(annunciators_, "annunciators");
    atk_object_set_parent(annunciators_, frame_);
    atk_object_set_name(display_, Model().display.c_str());
    atk_object_set_name(annunciators_, Joined(Model().annunciators).c_str());
    MakeKeys();
    session_.SetAccessibilityListener(this);
  }
  ~AtkTree() override {
    // Unregistered first, so no model change reaches objects that are being released. The keys
    // then go without signals, since the whole tree is going.
    session_.SetAccessibilityListener(nullptr);
    DropKeys(false);
    for (AtkObject* o : {annunciators_, display_, frame_, application_}) g_object_unref(o);
  }

  AtkObject* Root() const { return application_; }
  const AccessibleScreen& Model() const { return session_.Accessibility().Current(); }

  // A bounded number of rounds: a source that is always ready cannot keep
  // the window from its own events.
  bool Pump() override {
    constexpr int kMostRounds = 64;
    bool any = false;
    // FALSE keeps an iteration from blocking, so with nothing waiting the loop ends at once and
    // `any` stays false.
    for (int i = 0; i < kMostRounds && g_main_context_iteration(nullptr, FALSE); ++i) any = true;
    return any;
  }
  // The exchange leaves the queue empty, so a click is handed over once.
  std::vector<KeyCellId> TakeClicks() override { return std::exchange(clicks_, {}); }
  void SetActive(bool active) override {
    if (active == active_) return;
    // Stored before the signals go out, so that a listener asking for the frame's states during
    // them gets the new answer.
    active_ = active;
    atk_object_notify_state_change(frame_, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(frame_, active ? "activate" : "deactivate");
  }

  void Changed(const AccessibleScreen& before, const AccessibleScreen& now,
               const AccessibleChanges& what) override {
    // The buttons are rebuilt before anything else because the focus step below indexes keys_ with
    // places from the new model.
    if (what.face) {
      DropKeys(true);
      MakeKeys();
    }
    if (what.display) {
      Retext(display_, before.display, now.display);
      Announce(now.display);
    }
    if (what.annunciators) {
      Retext(annunciators_, Joined(before.annunciators), Joined(now.annunciators));
    }
    // Compares the two key lists place by place, which needs both to describe the same face. After
    // a face change the new buttons give their pressed state when asked.
    if (what.pressed && !what.face) {
      for (std::size_t i = 0; i < now.keys.size(); ++i) {
        if (before.keys[i].pressed == now.keys[i].pressed) continue;
        atk_object_notify_state_change(keys_[i], ATK_STATE_PRESSED, now.keys[i].pressed);
      }
    }
    if (what.focus) {
      // After a face change the old focus index belongs to a button already dropped, so only the
      // new focus is reported.
      if (before.focus && !what.face) {
        atk_object_notify_state_change(keys_[*before.focus], ATK_STATE_FOCUSED, FALSE);
      }
      if (now.focus) atk_object_notify_state_change(keys_[*now.focus], ATK_STATE_FOCUSED, TRUE);
    }
  }

  // The ATK side asks.
  int ChildCount(Part part) const {
    if (part == Part::Application) return 1;
    // The two labels come before the keys: a face with 40 keys gives the frame 42 children.
    if (part == Part::Frame) return kFirstKey + static_cast<int>(keys_.size());
    return 0;
  }
  // Returns a borrowed pointer, null outside the range; RefChild adds the reference for the
  // caller.
  AtkObject* Child(Part part, int i) const {
    if (part == Part::Application) return i == 0 ? frame_ : nullptr;
    if (part != Part::Frame || i < 0 || i >= ChildCount(part)) return nullptr;
    if (i == 0) return display_;
    if (i == 1) return annunciators_;
    return keys_[i - kFirstKey];
  }
  // Must mirror Child: the key with index 3 answers 5, and Child(Frame, 5) gives keys_[3]. A
  // dropped key and the application answer -1, having no place under a parent.
  int IndexInParent(const QuillixAccessible* self) const {
    switch (self->part) {
      case Part::Frame:
      case Part::Display:
        return 0;
      case Part::Annunciators:
        return 1;
      case Part::Key:
        return self->index < 0 ? -1 : kFirstKey + self->index;
      default:
        return -1;
    }
  }
  // The one gate from a button to its model entry; null for other parts and for dropped buttons.
  // The upper bound covers a button whose index lies past the end of the model's present list.
  const AccessibleKey* Key(const QuillixAccessible* self) const {
    if (self->part != Part::Key || self->index < 0) return nullptr;
    if (self->index >= static_cast<int>(Model().keys.size())) return nullptr;
    return &Model().keys[self->index];
  }
  std::string Text(const QuillixAccessible* self) const {
    if (self->part == Part::Display) return Model().display;
    if (self->part == Part::Annunciators) return Joined(Model().annunciators);
    return {};
  }
  // In window pixels; the frame is the whole client area.
  Rect Bounds(const QuillixAccessible* self) const {
    if (const AccessibleKey* key = Key(self)) return key->bounds;
    if (self->part == Part::Display) return Model().displayBounds;
    if (self->part == Part::Annunciators) return Model().annunciatorBounds;
    // Reached by the frame and the application, and by a key that Key() no longer finds.
    return Model().window;
  }
  Point Origin() const { return origin_(); }
  bool Active() const { return active_; }
  void Click(const QuillixAccessible* self) {
    // Queues the cell and not the index, so a face change before TakeClicks cannot turn the click
    // into another key.
    if (const AccessibleKey* key = Key(self)) clicks_.push_back(key->cell);
  }

 private:
  static constexpr int kFirstKey = 2;  // after the display and the annunciators

  // The reference from g_object_new belongs to the tree until its destructor or DropKeys gives it
  // up. The fields are filled before ATK is called, because the class functions read `tree` and
  // `part` without a null check.
  AtkObject* Make(GType type, Part part, AtkRole role) {
    auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
    QuillixAccessible* self = Self(object);
    self->tree = this;
    self->part = part;
    self->index = -1;
    atk_object_initialize(object, nullptr);
    atk_object_set_role(object, role);
    return object;
  }

  // Expects keys_ to be empty: the index given to a button is also taken as its place in keys_.
  void MakeKeys() {
    const std::vector<AccessibleKey>& keys = Model().keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      AtkObject* key = Make(quillix_key_get_type(), Part::Key, ATK_ROLE_PUSH_BUTTON);
      Self(key)->index = static_cast<int>(i);
      atk_object_set_name(key, keys[i].name.c_str());
      atk_object_set_description(key, keys[i].description.c_str());
      atk_object_set_parent(key, frame_);
      keys_.push_back(key);
      // Sent after push_back, so a listener that asks the frame for this child finds it. The place
      // counts the labels: the first key is announced at 2.
      g_signal_emit_by_name(frame_, "children-changed::add", kFirstKey + static_cast<int>(i), key);
    }
  }

  // The buttons of a face gone: defunct for whoever still holds them.
  void DropKeys(bool tell) {
    // Goes from last to first so that each place told is still right for a listener that removes
    // children one by one: three keys leave as 4, 3, 2.
    for (int i = static_cast<int>(keys_.size()) - 1; i >= 0; --i) {
      AtkObject* key = keys_[i];
      if (tell) {
        g_signal_emit_by_name(frame_, "children-changed::remove", kFirstKey + i, key);
        atk_object_notify_state_change(key, ATK_STATE_DEFUNCT, TRUE);
      }
      // Another holder's reference can keep the object alive after the unref below. With -1 it
      // answers as defunct, has no place in the frame and takes no click.
      Self(key)->index = -1;
      g_object_unref(key);
    }
    keys_.clear();
  }

  // Reports a change as the whole old text removed and the whole new text inserted, without
  // looking for a common part. Going from "0.00" to "12.5" sends a removal of 4 characters at 0,
  // then an insertion of 4 at 0. An empty side sends nothing.
  static void Retext(AtkObject* label, const std::string& before, const std::string& now) {
    // ATK counts characters where std::string counts bytes, so a letter of two bytes in UTF-8
    // counts as 1.
    const auto characters = [](const std::string& s) {
      return static_cast<gint>(g_utf8_strlen(s.c_str(), -1));
    };
    if (!before.empty())
      g_signal_emit_by_name(label, "text-remove", 0, characters(before), before.c_str());
    if (!now.empty()) g_signal_emit_by_name(label, "text-insert", 0, characters(now), now.c_str());
    atk_object_set_name(label, now.c_str());
  }

  // The display is not where the focus is: a screen reader hears its
  // changes as an announcement, where ATK has them.
  void Announce(const std::string& text) {
    // Looked up once, at a time when display_ exists and AtkObject's class has therefore
    // registered its signals. 0 means that the ATK in use has no such signal.
    static const guint announcement = g_signal_lookup("announcement", ATK_TYPE_OBJECT);
    if (announcement != 0 && !text.empty()) {
      g_signal_emit(display_, announcement, 0, text.c_str());
    }
  }

  // Must outlive the tree, whose destructor still calls it to unregister.
  Session& session_;
  WindowOrigin origin_;
  AtkObject* application_ = nullptr;
  AtkObject* frame_ = nullptr;
  AtkObject* display_ = nullptr;
  AtkObject* annunciators_ = nullptr;
  // In the order of the model's keys: entry i has index i. One reference is held for each.
  std::vector<AtkObject*> keys_;
  std::vector<KeyCellId> clicks_;
  bool active_ = false;  // until the window has the keyboard
};

// AtkObject.

gint GetNChildren(AtkObject* o) {
  return Self(o)->tree->ChildCount(Self(o)->part);
}

AtkObject* RefChild(AtkObject* o, gint i) {
  AtkObject* child = Self(o)->tree->Child(Self(o)->part, i);
  // ATK's caller owns what ref_child returns and will unref it, so the tree's own reference must
  // not be given away.
  return child ? static_cast<AtkObject*>(g_object_ref(child)) : nullptr;
}

gint GetIndexInParent(AtkObject* o) {
  return Self(o)->tree->IndexInParent(Self(o));
}

AtkStateSet* RefStateSet(AtkObject* o) {
  // The parent class supplies the set to add to, and the caller owns it.
  AtkStateSet* set = ATK_OBJECT_CLASS(quillix_accessible_parent_class)->ref_state_set(o);
  const QuillixAccessible* self = Self(o);
  // A dropped button leaves here, before the states that would call it enabled and showing.
  if (self->part == Part::Key && self->index < 0) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  for (AtkStateType s :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) {
    atk_state_set_add_state(set, s);
  }
  if (self->part == Part::Frame && self->tree->Active()) {
    atk_state_set_add_state(set, ATK_STATE_ACTIVE);
  }
  if (const AccessibleKey* key = self->tree->Key(self)) {
    atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    const std::optional<int> focus = self->tree->Model().focus;
    if (focus && *focus == self->index) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    if (key->pressed) atk_state_set_add_state(set, ATK_STATE_PRESSED);
  }
  return set;
}

// Everything is allocated with GLib because the receiver frees the set with GLib. Appending to a
// null list makes a new head, so callers must go on with the returned pointer.
AtkAttributeSet* Attribute(AtkAttributeSet* set, const char* name, const char* value) {
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup(name);
  attribute->value = g_strdup(value);
  return g_slist_append(set, attribute);
}

// The display speaks up when it changes, as a live region does.
AtkAttributeSet* GetAttributes(AtkObject* o) {
  // A null list is GLib's empty list: the other parts simply have no attributes.
  if (Self(o)->part != Part::Display) return nullptr;
  AtkAttributeSet* set = Attribute(nullptr, "live", "polite");
  set = Attribute(set, "container-live", "polite");
  return Attribute(set, "container-atomic", "true");
}

// Setting these on the base class is enough: GObject copies the parent's class structure into each
// derived class, so keys, labels and the frame inherit them.
void quillix_accessible_class_init(QuillixAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = GetNChildren;
  atk->ref_child = RefChild;
  atk->get_index_in_parent = GetIndexInParent;
  atk->ref_state_set = RefStateSet;
  atk->get_attributes = GetAttributes;
}
// The type macros declare these functions, so each needs a body even with nothing to set up.
void quillix_accessible_init(QuillixAccessible*) {}
void quillix_key_class_init(QuillixKeyClass*) {}
void quillix_key_init(QuillixKey*) {}
void quillix_text_class_init(QuillixTextClass*) {}
void quillix_text_init(QuillixText*) {}
void quillix_frame_class_init(QuillixFrameClass*) {}
void quillix_frame_init(QuillixFrame*) {}

// AtkComponent.

void GetExtents(AtkComponent* c, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
  const QuillixAccessible* self = Self(c);
  Rect r = self->tree->Bounds(self);
  // Bounds are in window pixels, so only a screen request needs the origin: a key at x 20 in a
  // window at x 300 answers 320. Any other coordinate type gets the window figures.
  if (coordinates == ATK_XY_SCREEN) {
    const Point origin = self->tree->Origin();
    r.x += origin.x;
    r.y += origin.y;
  }
  *x = r.x;
  *y = r.y;
  *width = r.w;
  *height = r.h;
}

void quillix_component_init(AtkComponentIface* iface) {
  iface->get_extents = GetExtents;
}

// AtkAction: one action, the key's tap.

constexpr const char* kClick = "click";

gint GetNActions(AtkAction*) {
  return 1;
}
const gchar* GetActionName(AtkAction*, gint i) {
  return i == 0 ? kClick : nullptr;
}
const gchar* GetActionDescription(AtkAction*, gint i) {
  return i == 0 ? "presses and releases the key" : nullptr;
}
gboolean DoAction(AtkAction* a, gint i) {
  // Refuses an unknown action and a key whose face has gone. TRUE means the click was queued; the
  // key is tapped later, when the window's loop takes it.
  if (i != 0 || !Self(a)->tree->Key(Self(a))) return FALSE;
  Self(a)->tree->Click(Self(a));
  return TRUE;
}

void quillix_action_init(AtkActionIface* iface) {
  iface->get_n_actions = GetNActions;
  iface->get_name = GetActionName;
  iface->get_localized_name = GetActionName;
  iface->get_description = GetActionDescription;
  iface->do_action = DoAction;
}

// AtkText: the display's words, read only.

gchar* GetText(AtkText* t, gint start, gint end) {
  // Offsets are characters and `end` is exclusive; a negative or too large `end` means the end of
  // the text. For "ABC", 1 and -1 give "BC". An empty or reversed range gives a fresh "", since
  // the caller frees the result in every case.
  const std::string text = Self(t)->tree->Text(Self(t));
  const glong length = g_utf8_strlen(text.c_str(), -1);
  if (end < 0 || end > length) end = static_cast<gint>(length);
  if (start < 0) start = 0;
  if (start >= end) return g_strdup("");
  return g_utf8_substring(text.c_str(), start, end);
}

gint GetCharacterCount(AtkText* t) {
  return static_cast<gint>(g_utf8_strlen(Self(t)->tree->Text(Self(t)).c_str(), -1));
}

gunichar GetCharacterAtOffset(AtkText* t, gint offset) {
  const std::string text = Self(t)->tree->Text(Self(t));
  // Checked first because g_utf8_offset_to_pointer does not check its range and would run past the
  // end of the text.
  if (offset < 0 || offset >= g_utf8_strlen(text.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset));
}

gint GetCaretOffset(AtkText*) {
  return 0;
}

// The whole text is one line, one sentence and one paragraph; words and
// characters as they come.
gchar* GetStringAtOffset(AtkText* t, gint offset, AtkTextGranularity granularity, gint* start,
                         gint* end) {
  const std::string text = Self(t)->tree->Text(Self(t));
  const gint length = static_cast<gint>(g_utf8_strlen(text.c_str(), -1));
  *start = 0;
  *end = length;
  // Only a character request inside the text narrows the range; everything else, words included,
  // gets the whole text. For "12.50", a character at 2 gives 2 to 3 and ".", while a word there
  // gives 0 to 5.
  if (granularity == ATK_TEXT_GRANULARITY_CHAR && offset >= 0 && offset < length) {
    *start = offset;
    *end = offset + 1;
  }
  return GetText(t, *start, *end);
}

void quillix_text_iface_init(AtkTextIface* iface) {
  iface->get_text = GetText;
  iface->get_character_count = GetCharacterCount;
  iface->get_character_at_offset = GetCharacterAtOffset;
  iface->get_caret_offset = GetCaretOffset;
  iface->get_string_at_offset = GetStringAtOffset;
}

// AtkUtil: the root the bridge registers, and its event listeners as
// emission hooks on the signals it names ("Gtk:AtkObject:state-change"),
// the way the toolkits that draw their own widgets wire it.

AtkObject* gRoot = nullptr;

// GLib needs both numbers to remove a hook, while ATK's caller keeps only the listener id that is
// the key of the map.
struct Hook {
  guint signal;
  gulong hook;
};
std::map<guint, Hook>& Hooks() {
  static std::map<guint, Hook> hooks;
  return hooks;
}

AtkObject* GetRoot() {
  return gRoot;
}
const gchar* GetToolkitName() {
  return "Quillix";
}
const gchar* GetToolkitVersion() {
  return QUILLIX_VERSION;
}

// Splits the event name at its colons: "Gtk:AtkObject:state-change" gives the type AtkObject and
// the signal state-change, and the first part is not used. Returns 0 when the name has fewer than
// three parts or the type or signal is unknown.
guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar* event) {
  gchar** parts = g_strsplit(event, ":", 3);
  guint id = 0;
  if (g_strv_length(parts) == 3) {
    const GType type = g_type_from_name(parts[1]);
    if (type != 0) {
      // Signals exist once their class or interface has been made.
      if (G_TYPE_IS_INTERFACE(type)) {
        g_type_default_interface_ref(type);
      } else {
        g_type_class_ref(type);
      }
      const guint signal = g_signal_lookup(parts[2], type);
      if (signal != 0) {
        static guint next = 0;
        // Counts from 1, so that 0 stays free to mean failure.
        id = ++next;
        // Detail 0 hooks the signal for all its details, so one listener on state-change hears
        // every state.
        Hooks()[id] = {signal, g_signal_add_emission_hook(signal, 0, listener, nullptr, nullptr)};
      }
    }
  }
  g_strfreev(parts);
  return id;
}

void RemoveGlobalEventListener(guint id) {
  const auto found = Hooks().find(id);
  // An unknown id is ignored, which covers the 0 of a failed registration and a second removal.
  if (found == Hooks().end()) return;
  g_signal_remove_emission_hook(found->second.signal, found->second.hook);
  Hooks().erase(found);
}

void InstallUtil(AtkObject* root) {
  gRoot = root;
  // AtkUtil has one class structure for the process, and its function pointers are what ATK calls.
  // The class reference is never given back, so the overrides stay in place.
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = GetRoot;
  util->get_toolkit_name = GetToolkitName;
  util->get_toolkit_version = GetToolkitVersion;
  util->add_global_event_listener = AddGlobalEventListener;
  util->remove_global_event_listener = RemoveGlobalEventListener;
  // The interfaces whose signals the bridge hooks by name.
  for (GType type : {ATK_TYPE_TEXT, ATK_TYPE_COMPONENT, ATK_TYPE_ACTION, ATK_TYPE_WINDOW}) {
    g_type_default_interface_ref(type);
  }
}

// The bridge says nothing on the terminal: a desktop without the
// accessibility service starts the window as before.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Only the exact value "1" turns the bridge off; NO_AT_BRIDGE=0 leaves it on. For the bus
// addresses it is enough that one of the variables is set.
bool BusOffered() {
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off != nullptr && std::strcmp(off, "1") == 0) return false;
  return std::getenv("AT_SPI_BUS_ADDRESS") != nullptr ||
         std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

class Bridged : public AtkTree {
 public:
  using AtkTree::AtkTree;
  // Runs before AtkTree's destructor, so the bridge is shut down while the root and its children
  // still exist.
  ~Bridged() override {
    atk_bridge_adaptor_cleanup();
    gRoot = nullptr;
  }
};

}  // namespace

std::unique_ptr<AccessibleWindow> AccessibleWindow::Start(Session& session, WindowOrigin origin) {
  if (!BusOffered()) return nullptr;
  auto tree = std::make_unique<Bridged>(session, std::move(origin));
  InstallUtil(tree->Root());
  // G_LOG_LEVEL_ERROR is left out: GLib ends the process on such a message, and its text should
  // still appear.
  const GLogLevelFlags levels =
      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_CRITICAL);
  for (const char* domain : {"dbind", "atk-bridge", "Atspi", "AT-SPI"}) {
    g_log_set_handler(domain, levels, Quiet, nullptr);
  }
  // On failure the tree is destroyed on return, which also clears gRoot; the log handlers stay
  // installed.
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return nullptr;
  return tree;
}

}  // namespace quillix
