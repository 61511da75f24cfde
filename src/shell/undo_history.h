#pragma once

// The steps a person can take back and do again: the machine as it was before each key press
// that changed it, newest last, and the ones taken back, for redo. Bounded: the oldest steps go
// first.

#include <cstddef>
#include <deque>
#include <optional>

#include "core/machine_snapshot.h"

namespace quillix {

class UndoHistory {
 public:
  static constexpr std::size_t kSteps = 200;

  // A key press changed the machine from `before`: one more step back, and
  // nothing left to redo.
  void Done(MachineSnapshot before);
  // The machine to go back to, given the one now (which redo brings back);
  // nothing when there is no step back.
  std::optional<MachineSnapshot> Undo(MachineSnapshot now);
  std::optional<MachineSnapshot> Redo(MachineSnapshot now);
  bool CanUndo() const { return !back_.empty(); }
  bool CanRedo() const { return !forward_.empty(); }
  std::size_t Steps() const { return back_.size(); }
  void Clear();

 private:
  std::deque<MachineSnapshot> back_;
  std::deque<MachineSnapshot> forward_;
};

}  // namespace quillix
