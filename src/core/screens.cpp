/*
 * Records which screen is chosen and asks the platform to redraw; nothing is drawn here.
 */
#include "core/screens.h"

#include "core/state.h"

namespace quillix {

void ToggleMemoryWindow(MachineState& m) {
  // Only the memory screen itself closes; from the keystrokes page this opens the memory window.
  if (m.Work.ScreenState == kMemoryScreen) {
    ShowCalculator(m);
    return;
  }
  m.Work.ScreenState = kMemoryScreen;
  m.platform->RequestRedraw();
}

void ShowCalculator(MachineState& m) {
  m.Work.ScreenState = kCalculatorScreen;
  m.Press.pressed = false;
  m.platform->RequestRedraw();
}

void ShowKeystrokesPage(MachineState& m) {
  m.Work.ScreenState = kKeystrokesScreen;
  m.platform->RequestRedraw();
}

}  // namespace quillix
