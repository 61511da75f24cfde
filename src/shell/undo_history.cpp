/*
 * Moves snapshots between two stacks, newest at the back: Undo takes one from back_ and puts the
 * present machine on forward_, and Redo does the reverse. With nothing to take, both leave the
 * stacks as they are.
 */
#include "shell/undo_history.h"

#include <utility>

namespace quillix {
namespace {

void PushBounded(std::deque<MachineSnapshot>& steps, MachineSnapshot s) {
  steps.push_back(std::move(s));
  // With 200 steps kept, the 201st pushes out the oldest.
  if (steps.size() > UndoHistory::kSteps) steps.pop_front();
}

}  // namespace

void UndoHistory::Done(MachineSnapshot before) {
  PushBounded(back_, std::move(before));
  forward_.clear();
}

std::optional<MachineSnapshot> UndoHistory::Undo(MachineSnapshot now) {
  if (back_.empty()) return std::nullopt;
  MachineSnapshot to = std::move(back_.back());
  back_.pop_back();
  PushBounded(forward_, std::move(now));
  return to;
}

std::optional<MachineSnapshot> UndoHistory::Redo(MachineSnapshot now) {
  if (forward_.empty()) return std::nullopt;
  MachineSnapshot to = std::move(forward_.back());
  forward_.pop_back();
  PushBounded(back_, std::move(now));
  return to;
}

void UndoHistory::Clear() {
  back_.clear();
  forward_.clear();
}

}  // namespace quillix
