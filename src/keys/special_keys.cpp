/*
 * Carries out the key that completes RCL g. SpecialKeystroke ends digit entry, tests X once, and
 * passes the answer on as armed; the setting itself is changed by the functions of settings.cpp.
 * An unarmed key still finishes normally, by a redisplay, a new f prefix or a cancel.
 */
#include "keys/special_keys.h"

#include "core/display.h"
#include "core/entry.h"
#include "core/messages.h"
#include "core/prefix.h"
#include "core/state.h"
#include "keys/frames.h"
#include "keys/settings.h"
#include "program/flow_control.h"

namespace quillix {
namespace {

constexpr double kSpecialKeystrokeCode = 15.0;
constexpr int kSquareLayout = 4;
// Three presses of + take the offset from 0 to 30, and the fourth returns it to 0.
constexpr int kBrightnessStep = 10;

void RotateKey(MachineState& m, bool armed) {
  if (!armed) {
    ShowXAndFinish(m, kLiftEnable);
    SetPrefix(m, kPrefixF);
    return;
  }
  if (m.Work.LayoutType == kSquareLayout) {
    // The square face cannot turn: the key is a fresh f prefix.
    ShowXAndFinish(m, kLiftEnable);
    m.Work.MantissaPeekArmed = true;
    SetPrefix(m, kPrefixF);
    return;
  }
  // Layouts turn 0, 2, 3 and back to 0; other numbers stay as they are.
  RotateLayout(m);
  m.Work.MantissaPeekArmed = false;
  ShowXAndFinish(m, kLiftEnable);
}

void StackWindowKey(MachineState& m, bool armed) {
  if (armed && m.Work.LayoutType == kSquareLayout) {
    // The square face has no room for the stack window; the key is x<=y.
    TestXLessOrEqualY(m);
    return;
  }
  if (armed) ToggleStackWindow(m);
  ShowXAndFinish(m, kLiftEnable);
}

void ResetKey(MachineState& m, bool armed) {
  if (!armed) {
    CancelWithRedisplay(m);
    return;
  }
  ResetMachine(m);
  ShowError(m, kMessageReset);
}

}  // namespace

void SpecialKeystroke(MachineState& m, SpecialKey key) {
  TerminateEntry(m);
  // Tested after entry has ended, so that digits just keyed count. The match is exact and on the
  // real part alone: 15.5 or -15 does not arm.
  const bool armed = m.X.re == kSpecialKeystrokeCode;
  switch (key) {
    case SpecialKey::Divide:
      StackWindowKey(m, armed);
      return;
    case SpecialKey::Dot:
      if (armed) ToggleSeparators(m);
      ShowXAndFinish(m, kLiftDisable);
      return;
    case SpecialKey::Plus:
      if (armed) ChangeBrightness(m, kBrightnessStep);
      ShowXAndFinish(m, kLiftDisable);
      return;
    case SpecialKey::Minus:
      if (armed) ChangeBrightness(m, -kBrightnessStep);
      ShowXAndFinish(m, kLiftDisable);
      return;
    case SpecialKey::F:
      RotateKey(m, armed);
      return;
    case SpecialKey::On:
      ResetKey(m, armed);
      return;
    case SpecialKey::Chs:
      // A register holding 4.7 selects code 4, while 0 selects that slot's fallback colour.
      if (armed) SetColourScheme(m);
      SetPrefix(m, kNoPrefix);
      ShowXAndFinish(m, kLiftEnable);
      return;
  }
}

}  // namespace quillix
