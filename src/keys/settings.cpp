#include "keys/settings.h"

#include <cmath>
#include <iterator>

#include "core/display.h"
#include "core/entry.h"
#include "core/state.h"

namespace quillix {
namespace {

constexpr int kBrightnessLimit = 30;

struct ColourSlot {
  int slot;  // index into DisplayColours
  std::int32_t fallback;
};

// Register k sets the colour of slot kColourSlots[k].
constexpr ColourSlot kColourSlots[] = {
    {0, Rgb(0, 0, 0)},        // R0: display text
    {3, Rgb(200, 0, 0)},      // R1: display text while overflowed
    {1, Rgb(128, 128, 128)},  // R2: annunciators
    {2, Rgb(200, 0, 0)},      // R3: C and USER indicators
    {4, Rgb(128, 128, 128)},  // R4: stack window
};
static_assert(std::size(kColourSlots) == kDisplayColourCount, "one register per colour slot");

constexpr std::int32_t kColourCodes[8] = {
    0,
    Rgb(200, 0, 0),      // 1 red
    Rgb(0, 150, 0),      // 2 green
    Rgb(0, 0, 200),      // 3 blue
    Rgb(253, 116, 2),    // 4 orange
    Rgb(200, 0, 200),    // 5 magenta
    Rgb(0, 0, 0),        // 6 black
    Rgb(128, 128, 128),  // 7 grey
};

std::int32_t ColourOf(const Value& r, std::int32_t fallback) {
  if (r.tag != kTagNumber || !(r.re > 0.0 && r.re < 9.0)) return fallback;
  const int code = static_cast<int>(std::trunc(r.re));
  if (code < 1 || code > 7) return fallback;
  return kColourCodes[code];
}

}  // namespace

void RotateLayout(MachineState& m) {
  int next = 0;
  switch (m.Work.LayoutType) {
    case 0:
      next = 2;
      break;
    case 2:
      next = 3;
      break;
    case 3:
      next = 0;
      break;
    default:
      return;  // the landscape and square faces do not turn
  }
  m.Work.LayoutType = next;
  m.Mode.LayoutIndex = next;
  m.platform->RebuildFace();
}

void ChangeBrightness(MachineState& m, int step) {
  int& offset = m.Mode.BrightnessOffset;
  if (step > 0) {
    offset = offset < kBrightnessLimit ? offset + step : 0;
  } else {
    offset = offset < -kBrightnessLimit + 1 ? 0 : offset + step;
  }
  m.platform->RebuildFace();
}

void ToggleSeparators(MachineState& m) {
  m.Mode.SeparatorSwap = m.Mode.SeparatorSwap ? 0 : 1;
}

void ToggleStackWindow(MachineState& m) {
  m.Mode.StackWindowShown = m.Mode.StackWindowShown ? 0 : 1;
  m.platform->RebuildFace();
  ShowXAndFinish(m, kLiftEnable);
}

void SetColourScheme(MachineState& m) {
  for (int k = 0; k < kDisplayColourCount; ++k) {
    const ColourSlot& s = kColourSlots[k];
    m.Mode.DisplayColours[s.slot] = ColourOf(m.Registers[k], s.fallback);
  }
}

}  // namespace quillix
