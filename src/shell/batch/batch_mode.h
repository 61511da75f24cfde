#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "shell/batch/headless_platform.h"
#include "shell/batch/key_tokens.h"

namespace quillix {

// A calculator driven by keystroke actions on a virtual clock, exactly as taps
// drive the window.
class BatchSession {
 public:
  BatchSession();

  MachineState& Machine() { return machine_; }
  HeadlessPlatform& Platform() { return platform_; }

  void Press(int column, int row);
  void Release();
  void Tap(int column, int row);
  void Wait(int milliseconds);
  // Runs the actions until the sequence ends or the calculator asks to exit.
  void Run(const std::vector<BatchAction>& actions);
  // Parses and runs a key sequence; false (and nothing run) on a bad token.
  bool Keys(std::string_view sequence);
  // Lets a run in progress finish on the virtual clock; false when the real
  // time limit stopped it first.
  bool Settle(double timeoutSeconds);

 private:
  HeadlessPlatform platform_;
  MachineState machine_;
};

// The --keys command line: returns the process exit status.
int RunBatchMode(int argc, char** argv, std::ostream& out, std::ostream& err);
bool WantsBatchMode(int argc, char** argv);

}  // namespace quillix
