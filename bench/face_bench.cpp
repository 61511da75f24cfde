// The face on the software canvas of a 480x640 screen at zoom 1: a full
// paint, and what a key costs (pressed image, release, display redrawn).

#include <benchmark/benchmark.h>

#include "keys/dispatch.h"
#include "core/keytable.h"
#include "shell/batch/batch_mode.h"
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

}  // namespace
}  // namespace quillix
