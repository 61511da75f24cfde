// The face on the software canvas of a 480x640 screen at zoom 1: a full
// paint, and what a key costs (pressed image, release, display redrawn).

#include <benchmark/benchmark.h>

#include "keys/dispatch.h"
#include "core/keytable.h"
#include "shell/batch/batch_mode.h"
#include "shell/batch/headless_platform.h"
#include "shell/session.h"
#include "shell/face/face_view.h"
#include "shell/software/font_files.h"
#include "shell/software/software_canvas.h"

namespace quillix {
namespace {

struct Face {
  Face() : view(kDefaultScreen), canvas(480, 588, 1.0, *FindFaceFontFiles()) {
    session.Keys("1.5 ENTER 2");
    view.Relayout(canvas, session.Machine());
  }
  BatchSession session;
  FaceView view;
  SoftwareCanvas canvas;
};

void BM_FullPaint(benchmark::State& state) {
  Face face;
  for (auto _ : state) {
    face.view.Paint(face.canvas, face.session.Machine());
    benchmark::DoNotOptimize(face.canvas.Pixels().pixels.data());
  }
}
BENCHMARK(BM_FullPaint);

void BM_RelayoutAndFullPaint(benchmark::State& state) {
  Face face;
  for (auto _ : state) {
    face.view.Relayout(face.canvas, face.session.Machine());
    face.view.Paint(face.canvas, face.session.Machine());
    benchmark::DoNotOptimize(face.canvas.Pixels().pixels.data());
  }
}
BENCHMARK(BM_RelayoutAndFullPaint);

void BM_RepaintAfterAKey(benchmark::State& state) {
  Face face;
  MachineState& m = face.session.Machine();
  const KeyCellId digit = DigitCell(7);
  for (auto _ : state) {
    OnKeyPress(m, digit.column, digit.row);
    face.view.DrawKeyPressed(face.canvas, digit);
    face.view.DrawScreen(face.canvas, m);
    OnKeyRelease(m);
    face.view.DrawKeyReleased(face.canvas, digit);
    face.view.DrawScreen(face.canvas, m);
    benchmark::DoNotOptimize(face.canvas.Pixels().pixels.data());
  }
}
BENCHMARK(BM_RepaintAfterAKey);

// A tap as the window delivers it: pen-down and pen-up at a key's middle in
// window pixels, routed by the session, pressed image, release and display
// drawn into the window's canvas (480x588 at zoom 1).
void BM_TapThroughTheSession(benchmark::State& state) {
  HeadlessPlatform platform;
  Session session(platform, kDefaultScreen);
  const std::optional<FaceFontFiles> fonts = FindFaceFontFiles();
  session.SetCanvasFactory([&](int width, int height, double zoom) {
    return std::make_unique<SoftwareCanvas>(width, height, zoom, *fonts);
  });
  session.StartWithoutFile();
  session.Resize(480, 588);
  const Rect key = KeyGeometry(kLayoutPortrait, DigitCell(7))->rect.Scaled(2);
  const int x = key.x + key.w / 2;
  const int y = key.y + key.h / 2;
  for (auto _ : state) {
    Update update = session.PenDown(x, y);
    update |= session.PenUp();
    benchmark::DoNotOptimize(update.repaint);
    if (state.iterations() % 8 == 0) session.PressCell(kBackArrowCell);  // keep the entry short
    session.Release(PressSource::Pen);
  }
}
BENCHMARK(BM_TapThroughTheSession);

}  // namespace
}  // namespace quillix
