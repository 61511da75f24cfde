#pragma once

// The calculator's window as the handheld showed it: one screen, the
// current layout with its fonts, face picture and window background, and the
// skin they come from. Paints the whole window, or after a key only what a
// key changes. The platform-free heart of the window and of screenshots.

#include <functional>
#include <map>
#include <memory>

#include "core/state.h"
#include "shell/face/canvas.h"
#include "shell/face/face_drawing.h"
#include "shell/face/screen.h"

namespace quillix {

// The pictures a user's skin supplies, by id; what it lacks comes from the
// default skin.
// The pictures are shared, never copied: a skin handed on by value costs
// a few pointers, however large its pictures.
class UserSkin {
 public:
  void Add(Picture picture) {
    const int id = picture.id;
    pictures_[id] = std::make_shared<const Picture>(std::move(picture));
  }
  const Picture* Find(int id) const {
    const auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : it->second.get();
  }
  bool Empty() const { return pictures_.empty(); }

 private:
  std::map<int, std::shared_ptr<const Picture>> pictures_;
};

class FaceView {
 public:
  explicit FaceView(Screen screen, UserSkin skin = {});

  const Screen& ScreenOf() const { return screen_; }
  const UserSkin& Skin() const { return skin_; }
  int Layout() const { return frame_.layout; }
  FaceFrame Frame() const { return frame_; }
  const FaceFonts& Fonts() const { return fonts_; }
  const Picture& Face() const { return face_; }

  // Everything that hangs on the layout (m.Work.LayoutType): the fonts, the
  // face and the window background.
  void Relayout(Canvas& c, const MachineState& m);
  // Replaces the face with the picture of the layout, every colour byte
  // moved by the brightness; false, and the old face kept, when there is no
  // picture to load.
  bool LoadFace(Canvas& c, int variant, int layout, int brightness);
  void LoadWindowBackground(Canvas& c, int layout);

  // The whole window: the face (or the window screens' background) and
  // what the current screen shows on it.
  void Paint(Canvas& c, const MachineState& m);
  // What the current screen shows, over what is there: after a key only the
  // display, the annunciator strip and the stack window are drawn.
  void DrawScreen(Canvas& c, const MachineState& m);
  // The pressed key's image over the key; and the face back over it.
  void DrawKeyPressed(Canvas& c, KeyCellId cell);
  void DrawKeyReleased(Canvas& c, KeyCellId cell);
  // The keyboard focus ring, drawn over the key's own edge so that the key
  // drawn again (DrawKeyReleased) takes it away.
  void DrawFocusRing(Canvas& c, KeyCellId cell);

  // The window screens of ScreenState 1 and 2 (memory window, keystrokes
  // page), drawn over the background.
  using WindowScreenPainter = std::function<void(Canvas&, const FaceView&, const MachineState&)>;

  // The user skin's picture of that id, else the default one painted.
  Picture SkinPicture(int id, const std::function<Picture()>& paintDefault) const;

 private:
  // Pictures painted for one zoom are painted again for another.
  void FollowZoom(Canvas& c);

  Screen screen_;
  UserSkin skin_;
  FaceFrame frame_;
  FaceFonts fonts_;
  Picture face_;
  Picture background_;
  int variant_ = 0;
  int brightness_ = 0;
  double paintedZoom_ = 0;
  WindowScreenPainter windowScreens_;
};

}  // namespace quillix
