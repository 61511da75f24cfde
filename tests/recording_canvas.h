#pragma once

// A canvas that draws nothing and remembers every call, for tests: what was
// drawn, where, in which font and colour. Text measures half its height per
// character, so layouts that depend on widths stay predictable.

#include <cmath>
#include <string>
#include <vector>

#include "shell/face/canvas.h"

namespace quillix {

struct CanvasCall {
  enum class Kind { Fill, RoundedFill, Picture, Text, PaintPicture };
  Kind kind = Kind::Fill;
  Rect rect;    // Fill, RoundedFill, the target of Picture, the size of PaintPicture
  Rect source;  // Picture
  Colour colour = 0;
  int pictureId = 0;  // Picture, PaintPicture
  PictureCopy copy;
  Point origin;  // Text
  std::string text;
  TextStyle style;
  int depth = 0;  // 1 and more: drawn into a picture being painted
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(double zoom = 1.0) : zoom_(zoom) {}

  double Zoom() const override { return zoom_; }

  void FillRectangle(const Rect& r, Colour c) override {
    CanvasCall call = Call(CanvasCall::Kind::Fill);
    call.rect = r;
    call.colour = c;
    calls.push_back(call);
  }
  void FillRoundedRectangle(const Rect& r, int, Colour c) override {
    CanvasCall call = Call(CanvasCall::Kind::RoundedFill);
    call.rect = r;
    call.colour = c;
    calls.push_back(call);
  }
  void DrawPicture(const Picture& p, const Rect& source, const Rect& target,
                   PictureCopy how) override {
    CanvasCall call = Call(CanvasCall::Kind::Picture);
    call.pictureId = p.id;
    call.source = source;
    call.rect = target;
    call.copy = how;
    calls.push_back(call);
  }
  void DrawText(Point origin, std::string_view text, const TextStyle& style) override {
    CanvasCall call = Call(CanvasCall::Kind::Text);
    call.origin = origin;
    call.text = std::string(text);
    call.style = style;
    calls.push_back(call);
  }
  int MeasureText(std::string_view text, const Font& font) override {
    int characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return static_cast<int>(std::ceil(characters * font.height / 2.0));
  }
  Picture PaintPicture(int id, int width, int height,
                       const std::function<void(Canvas&)>& paint) override {
    CanvasCall call = Call(CanvasCall::Kind::PaintPicture);
    call.pictureId = id;
    call.rect = {0, 0, width, height};
    calls.push_back(call);
    ++depth_;
    paint(*this);
    --depth_;
    Picture p = BlankPicture(id, width, height, 0);
    return p;
  }

  // The calls drawn on the canvas itself, not into a painted picture.
  std::vector<CanvasCall> OnScreen(CanvasCall::Kind kind) const {
    std::vector<CanvasCall> found;
    for (const CanvasCall& c : calls) {
      if (c.kind == kind && c.depth == 0) found.push_back(c);
    }
    return found;
  }
  // The first text drawn on the canvas itself that reads exactly `text`.
  const CanvasCall* FindText(std::string_view text) const {
    for (const CanvasCall& c : calls) {
      if (c.kind == CanvasCall::Kind::Text && c.depth == 0 && c.text == text) return &c;
    }
    return nullptr;
  }
  void Clear() { calls.clear(); }

  std::vector<CanvasCall> calls;

 private:
  CanvasCall Call(CanvasCall::Kind kind) const {
    CanvasCall call;
    call.kind = kind;
    call.depth = depth_;
    return call;
  }

  double zoom_;
  int depth_ = 0;
};

}  // namespace quillix
