#pragma once

#include <SDL.h>

#include "core/state.h"
#include "shell/face/face_geometry.h"
#include "shell/sdl/text_painter.h"

namespace quillix {

// Draws the whole calculator from the machine state: the face with its keys
// and printed labels, the display, the annunciators and the stack window.
// Nothing is remembered between frames but rendered text.
class FacePainter {
 public:
  FacePainter(SDL_Renderer* renderer, TextPainter& text) : renderer_(renderer), text_(text) {}

  void Paint(const MachineState& m, const FaceTransform& transform);

 private:
  void PaintFace(const MachineState& m, const FaceTransform& transform);
  void PaintKey(KeyCellId cell, bool pressed, int brightness, const FaceTransform& transform);
  void PaintDisplay(const MachineState& m, const FaceTransform& transform);
  void PaintAnnunciators(const MachineState& m, const FaceTransform& transform);
  void PaintStackWindow(const MachineState& m, const FaceTransform& transform);
  void Fill(const FaceRect& pixels, SDL_Color colour);

  SDL_Renderer* renderer_;
  TextPainter& text_;
};

}  // namespace quillix
