#pragma once

// The two window screens beside the calculator face: the memory window
// (stack and data storage) and the page of special keystrokes, in each of
// the five layouts. Where their texts sit, what a tap on their banner does,
// and the default banner pictures. Which screen is up is the machine's
// (core/screens.h).

#include <map>
#include <string>

#include "core/state.h"
#include "shell/face/canvas.h"
#include "shell/face/face_drawing.h"
#include "shell/face/face_view.h"

namespace quillix {

// Banner pictures of the skin.
inline constexpr int kMemoryBannerId = 142;
inline constexpr int kMemoryBannerTurnedId = 340;
inline constexpr int kKeystrokesBannerId = 144;
inline constexpr int kKeystrokesBannerTurnedId = 342;

// The places of the memory window of one layout, in face units. Upright
// layouts step along a line in x and from line to line in y; turned layouts
// the other way round. Titles use only their y (upright) or x (turned).
struct WindowGeometry {
  int stackTitle = 0;
  int storageTitle = 0;
  Point stackOrigin;  // the "T" of the first stack line
  int imaginaryColumn = 0;
  Point storageOrigin;  // the "R0" of the first storage line
  int dotColumn = 0;    // where "R.0" and its line start
  int colonOffset = 0;  // along the line, from the level's or R's name
  int valueOffset = 0;
  int dotColonOffset = 0;
  int dotValueOffset = 0;
  int stackStep = 0;  // between lines
  int storageStep = 0;
  Rect banner;
  Edges closeArea;       // both screens
  Edges keystrokesArea;  // the memory window only
};
const WindowGeometry& ComputeWindowGeometry(int layout);

// The banner picture of the screen (kMemoryScreen or kKeystrokesScreen) in
// the layout.
int BannerPictureId(int screen, int layout);
// Every skin picture id the face shows, with the face units the picture
// covers there (the largest over the layouts that use it).
std::map<int, FaceSize> SkinPictureSizes();
// Our own banners: the buttons drawn over the tap areas, pure red around
// them. Turned banners read upward, as the texts of layout 2.
Picture PaintDefaultBanner(Canvas& c, int id, int scale);

// Taps on the window screens, in screen pixels: the close area goes back to
// the face, the memory window's keystrokes area opens the page.
void MemoryWindowTap(MachineState& m, int layout, int scale, int x, int y);
void KeystrokesPageTap(MachineState& m, int layout, int scale, int x, int y);
// The tap of whichever screen is up; nothing on the calculator face.
void WindowScreenTap(MachineState& m, int layout, int scale, int x, int y);

// The X line of the memory window: what the display shows, also a number
// half keyed.
std::string DisplayedXLine(const MachineState& m);

void DrawMemoryWindow(Canvas& c, const FaceFrame& f, const FaceFonts& fonts, const MachineState& m,
                      const Picture& banner);
void DrawKeystrokesPage(Canvas& c, const FaceFrame& f, const FaceFonts& fonts,
                        const Picture& banner);
// The screen that is up, with the skin's banner: the window screens' painter
// of the face view.
void DrawWindowScreen(Canvas& c, const FaceView& view, const MachineState& m);

}  // namespace quillix
