#pragma once

// What is drawn where on the calculator face: the face picture, pressed and
// released keys, the display, the annunciator strip and the stack window,
// all in screen pixels through a canvas. Which pictures make up the face is
// the skin's business, not this file's.

#include <string>
#include <string_view>

#include "core/state.h"
#include "shell/face/canvas.h"

namespace quillix {

inline constexpr Colour kLcdColour = RgbColour(255, 251, 231);
inline constexpr Colour kTitleColour = RgbColour(25, 7, 163);

// Slots of the mode block's DisplayColours.
enum DisplayColourSlot {
  kDisplayTextColour = 0,
  kAnnunciatorColour = 1,
  kIndicatorColour = 2,  // C and USER
  kOverflowTextColour = 3,
  kStackWindowColour = 4,
};

struct FaceFonts {
  Font display;
  Font compactDisplay;
  Font label;
};
// The three fonts of a layout at the screen's scale, turned with its text.
FaceFonts CreateFonts(int layout, int scale);

// Where a face is drawn: the layout and the screen's scale.
struct FaceFrame {
  int layout = 0;
  int scale = 1;
};

// The face picture at the window's top-left corner; layout 3 shows it
// turned by a half turn.
void DrawFace(Canvas& c, const FaceFrame& f, const Picture& picture);
// A key image stretched into the rectangle (screen pixels), its pure red
// left out; turned by a half turn in layout 3.
void DrawKeyImage(Canvas& c, const FaceFrame& f, const Picture& key, const Rect& target);
// Copies the face's region (sx, sy, w, h) back to (x, y), in screen pixels.
void RestoreKeyArea(Canvas& c, const FaceFrame& f, const Picture& face, Point to, const Rect& from);
// Fills the rectangle given by its edges, in screen pixels.
void FillRectangle(Canvas& c, const Edges& e, Colour colour);
// A text centred across the face at x or y (screen pixels), as the window
// screens write their titles.
void DrawCentredText(Canvas& c, const FaceFrame& f, Point at, std::string_view text,
                     const TextStyle& style);

bool CompactDisplayShown(const MachineState& m);
bool StackWindowDrawn(const MachineState& m, int layout);

void DrawDisplay(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m);
void DrawAnnunciators(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m);
void DrawStackWindow(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m);
// Display, annunciators and stack window: all a key changes on the face.
void DrawCalculatorScreen(Canvas& c, const FaceFrame& f, const FaceFonts& fonts,
                          const MachineState& m);

// A stack level as the stack window and the memory window write it: the
// number left-aligned in at least six characters, a blank, the exponent.
std::string FormatStackLine(const MachineState& m, const Value& level);

}  // namespace quillix
