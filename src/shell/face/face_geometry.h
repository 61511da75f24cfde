#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/state.h"

namespace quillix {

// A rectangle, in face units or in window pixels depending on who made it.
struct FaceRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const FaceRect&) const = default;
};

// The portrait face is drawn on a grid of face units; the window shows it at
// whatever scale fits.
inline constexpr int kFaceWidth = 680;
inline constexpr int kFaceHeight = 436;

// The liquid-crystal display, with the annunciator strip along its bottom.
inline constexpr FaceRect kDisplayRect{60, 16, 560, 84};
inline constexpr FaceRect kAnnunciatorStrip{60, 80, 560, 20};

// Where the texts of the display go. The stack window takes the right part of
// the display, so the number and its exponent move left to make room.
struct DisplayLayout {
  FaceRect mainText;
  FaceRect exponent;
  FaceRect stackWindow;  // empty when the stack window is not shown
};
DisplayLayout LayoutDisplay(bool stackWindowShown);

enum class Annunciator { User, F, G, Word1, Word2, Angle, Complex, Program };
// The box an annunciator is written in: left-aligned, inside the strip.
FaceRect AnnunciatorBox(Annunciator which);

// The 39 keys of the face, each once; ENTER appears as its upper cell.
std::span<const KeyCellId> FaceKeys();

// The key's body in face units; both ENTER cells give the one tall key. Cells
// that are not on this face give nothing.
std::optional<FaceRect> KeyBody(int column, int row);
// The printed areas that belong to a key body.
FaceRect FLabelArea(const FaceRect& body);        // on the face, above the key
FaceRect PrimaryLabelArea(const FaceRect& body);  // the key's top
FaceRect GLabelArea(const FaceRect& body);        // the key's front edge

// Whether two cells are the same key on the face (the two ENTER cells are).
bool SameFaceKey(KeyCellId a, KeyCellId b);

enum class KeyTint { Plain, Gold, Blue };

// What is printed on and around a key. The key table keeps a few labels in the
// order the engine needs (the RCL key's own function sits in its f slot, the
// prefix keys repeat their name); this is the order a person reads.
struct KeyFaceLabels {
  std::string_view primary;
  std::string_view f;
  std::string_view g;
  KeyTint tint = KeyTint::Plain;
};
KeyFaceLabels FaceLabelsOf(KeyCellId cell);

// Places the face in a window of any size: one uniform scale, centred, so the
// face keeps its proportions and the rest of the window stays empty.
class FaceTransform {
 public:
  FaceTransform(int windowWidth, int windowHeight);

  double Scale() const { return scale_; }
  FaceRect ToWindow(const FaceRect& faceUnits) const;
  // A length in face units as window pixels, never below one pixel.
  int Pixels(double faceUnits) const;

 private:
  double scale_;
  double offsetX_;
  double offsetY_;
};

// The key under a window point, or nothing for a gap, a label, the display or
// a point outside the face.
std::optional<KeyCellId> HitTest(const FaceTransform& transform, int x, int y);

}  // namespace quillix
