/*
 * Puts the machine back to defaults, saves that state, then rebuilds the face.
 */
#include "core/program_memory.h"
#include "core/state.h"

namespace quillix {

void ResetMachine(MachineState& m) {
  // ResetWorking zeroes LayoutType, so it is carried across.
  const int layout = m.Work.LayoutType;
  ResetWorking(m);
  SetDefaults(m);
  m.Work.LayoutType = layout;
  if (m.persist) m.persist(m);
  GoToLine(m, 0);
  m.platform->RebuildFace();
}

}  // namespace quillix
