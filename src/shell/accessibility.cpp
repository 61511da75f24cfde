/*
 * Turns the calculator's state into a description for a screen reader and reports what changed
 * between two of them. DescribeScreen gathers the keys, their window rectangles, the display in
 * words, the annunciators and the focus into one AccessibleScreen. AccessibilityModel::Take
 * compares that with the description it holds and passes both to the listener. Focus is an index
 * into the key list, so it has meaning only together with the list it was taken from.
 */
#include "shell/accessibility.h"

#include <cmath>
#include <limits>

#include "core/display.h"
#include "core/keytable.h"
#include "core/screens.h"

namespace quillix {
namespace {

// The cells of the enter key count as one key, so a press or focus recorded on one of them still
// matches an entry listed under another.
bool SameKey(KeyCellId a, KeyCellId b) {
  return a == b || (IsEnterCell(a) && IsEnterCell(b));
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// "-05" is read "-5", " 99" "99": the padding is the display's, not the
// number's.
std::string SpokenExponent(std::string_view exponent) {
  std::string digits = Trimmed(exponent);
  std::string sign;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    if (digits[0] == '-') sign = "-";
    // Trimmed returns its own copy, so digits can be assigned while it is being viewed. This
    // second trim removes blanks after the sign: "- 5" gives "-5".
    digits = Trimmed(std::string_view(digits).substr(1));
  }
  const std::size_t significant = digits.find_first_not_of('0');
  // All zeros keep one digit, so "00" is read "0"; a sign without digits gives nothing.
  if (significant == std::string::npos) return digits.empty() ? std::string() : sign + "0";
  return sign + digits.substr(significant);
}

// The centre of a rectangle, doubled to stay in integers.
Point Centre2(const Rect& r) {
  // Halving would lose the half of an odd width: x 3 and w 5 give 11 here instead of 5.5. Both
  // distances in a score are doubled alike, so the order of the scores is unchanged.
  return {2 * r.x + r.w, 2 * r.y + r.h};
}

// The nearest key drawn in a direction: nearest across first, then along.
int NeighbourIndex(const std::vector<AccessibleKey>& keys, int from, FocusMove move) {
  const Point here = Centre2(keys[from].bounds);
  // The focus stays where it is when no key lies in the direction asked for.
  int best = from;
  long bestScore = std::numeric_limits<long>::max();
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
    const Point there = Centre2(keys[i].bounds);
    long ahead = 0;
    long aside = 0;
    switch (move) {
      case FocusMove::Up:
        ahead = here.y - there.y;
        aside = std::labs(there.x - here.x);
        break;
      case FocusMove::Down:
        ahead = there.y - here.y;
        aside = std::labs(there.x - here.x);
        break;
      case FocusMove::Left:
        ahead = here.x - there.x;
        aside = std::labs(there.y - here.y);
        break;
      // Right alone gets here, because MoveFocusIndex answers Next and Previous itself.
      default:
        ahead = there.x - here.x;
        aside = std::labs(there.y - here.y);
        break;
    }
    // A key straight ahead beats a nearer one off to the side.
    if (ahead <= 0) continue;
    // A key 100 ahead and in line scores 100 and beats one 40 ahead and 40 aside, which scores
    // 120. On a tie the key earlier in the list is kept.
    const long score = ahead + 2 * aside;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// A rectangle of the face, in face units, in window pixels.
Rect InWindow(const FacePlacement& place, const Rect& r) {
  const double factor = place.scale * place.zoom;
  const auto pixels = [factor](int units) { return static_cast<int>(std::lround(units * factor)); };
  // The offsets are window pixels already and are not scaled. With scale 2 and zoom 1.5, a face x
  // of 10 at offset 5 lands on 35.
  return {place.offsetX + pixels(r.x), place.offsetY + pixels(r.y), pixels(r.w), pixels(r.h)};
}

}  // namespace

KeySpeech SpeechOf(KeyCellId cell) {
  const KeyLabels& labels = LabelsAt(cell);
  return {labels.spoken[kPrimaryLabel], labels.spoken[kFLabel], labels.spoken[kGLabel]};
}

std::string ShiftedDescription(KeyCellId cell) {
  const KeySpeech speech = SpeechOf(cell);
  std::string description;
  if (!speech.f.empty()) description = "f: " + std::string(speech.f);
  if (!speech.g.empty()) {
    if (!description.empty()) description += ", ";
    description += "g: " + std::string(speech.g);
  }
  return description;
}

std::vector<AccessibleKey> KeysInWindow(const FacePlacement& place) {
  std::vector<AccessibleKey> keys;
  for (int i = 0; i < FaceKeyCount(place.layout); ++i) {
    const KeyCellId cell = FaceKey(place.layout, i);
    AccessibleKey key;
    key.cell = cell;
    key.name = SpeechOf(cell).name;
    key.description = ShiftedDescription(cell);
    // FaceKey has to name a cell that this layout draws, since the geometry is dereferenced
    // directly.
    key.bounds = InWindow(place, KeyGeometry(place.layout, cell)->rect);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::string SpokenDisplay(const MachineState& m) {
  if (DisplayHidden(m)) return "RUNNING";  // not the dark half of its blink
  if (m.Work.ScreenState == kMemoryScreen) return "memory window";
  if (m.Work.ScreenState == kKeystrokesScreen) return "keystrokes page";
  const std::string text = Trimmed(m.Display.Text);
  const std::string exponent = SpokenExponent(m.Display.ExponentText);
  if (exponent.empty()) return text;
  return text + " times ten to the " + exponent;
}

AccessibleScreen DescribeScreen(const MachineState& m, const FacePlacement& place,
                                std::optional<KeyCellId> focus) {
  AccessibleScreen screen;
  screen.layout = place.layout;
  screen.keys = KeysInWindow(place);
  for (int i = 0; i < static_cast<int>(screen.keys.size()); ++i) {
    AccessibleKey& key = screen.keys[i];
    key.pressed = m.Press.pressed && SameKey(m.Press.cell, key.cell);
    // A focus cell that this face does not have leaves screen.focus empty.
    if (focus && SameKey(*focus, key.cell)) screen.focus = i;
  }
  screen.display = SpokenDisplay(m);
  screen.annunciators = AnnunciatorsShown(m);
  screen.window = {0, 0, place.windowWidth, place.windowHeight};
  const bool stack = m.Mode.StackWindowShown != 0;
  screen.displayBounds =
      InWindow(place, ComputeDisplayGeometry(place.layout, stack).display.AsRect());
  screen.annunciatorBounds =
      InWindow(place, ComputeAnnunciatorGeometry(place.layout).strip.AsRect());
  return screen;
}

int MoveFocusIndex(const std::vector<AccessibleKey>& keys, std::optional<int> from,
                   FocusMove move) {
  const int count = static_cast<int>(keys.size());
  if (count == 0) return 0;
  // An index outside the list, such as one kept from a face with more keys, is treated as no
  // focus.
  if (!from || *from < 0 || *from >= count) return move == FocusMove::Previous ? count - 1 : 0;
  switch (move) {
    case FocusMove::Next:
      return (*from + 1) % count;
    case FocusMove::Previous:
      // Adding count first keeps the remainder from going negative: from index 0 of 39 keys this
      // gives 38.
      return (*from + count - 1) % count;
    default:
      return NeighbourIndex(keys, *from, move);
  }
}

void AccessibilityModel::Take(AccessibleScreen now) {
  AccessibleChanges what;
  // The size test also guards the loop below, which indexes both lists with one i. A new model
  // holds layout -1, so the first real layout it takes counts as a new face.
  what.face = now.layout != current_.layout || now.keys.size() != current_.keys.size();
  for (std::size_t i = 0; !what.face && i < now.keys.size(); ++i) {
    const AccessibleKey& a = current_.keys[i];
    const AccessibleKey& b = now.keys[i];
    what.face = a.cell != b.cell;
    what.bounds = what.bounds || a.bounds != b.bounds;
    what.pressed = what.pressed || a.pressed != b.pressed;
  }
  what.display = now.display != current_.display || now.message != current_.message;
  what.annunciators = now.annunciators != current_.annunciators;
  what.bounds = what.bounds || now.window != current_.window;
  // With other keys the same index can stand for another key, so a new face always reports the
  // focus as changed.
  what.focus = what.face || now.focus != current_.focus;
  if (!what.face && !what.bounds && !what.pressed && !what.display && !what.annunciators &&
      !what.focus) {
    return;
  }
  // The old description is moved out before the new one goes in, so the listener gets both and
  // Current() already returns the new one. Without a listener the model is still updated.
  AccessibleScreen before = std::move(current_);
  current_ = std::move(now);
  if (listener_) listener_->Changed(before, current_, what);
}

}  // namespace quillix
