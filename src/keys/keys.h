#pragma once

// The run-mode handlers of the face's key cells, each routing by the pending prefix, and the
// hold, copy and leave actions they share.

namespace quillix {

struct MachineState;

// Run-mode handlers of the key cells: each routes by the pending prefix.
void DigitKey(MachineState& m);
void DotKey(MachineState& m);
void ChsKey(MachineState& m);
void EexKey(MachineState& m);
void BackArrowKey(MachineState& m);
void EnterCellKey(MachineState& m);

void DivideKey(MachineState& m);
void MultiplyKey(MachineState& m);
void SubtractKey(MachineState& m);
void AddKey(MachineState& m);

void SqrtKey(MachineState& m);
void ExpKey(MachineState& m);
void CommonExpKey(MachineState& m);
void PowerKey(MachineState& m);
void ReciprocalKey(MachineState& m);
void SinKey(MachineState& m);
void CosKey(MachineState& m);
void TanKey(MachineState& m);

void SigmaPlusKey(MachineState& m);
void ExchangeKey(MachineState& m);
void RollDownCellKey(MachineState& m);
void StoKey(MachineState& m);
void RclKey(MachineState& m);
void GtoKey(MachineState& m);
void GsbKey(MachineState& m);
void SstKey(MachineState& m);
void RunStopKey(MachineState& m);
void OnKey(MachineState& m);
void FKey(MachineState& m);
void GKey(MachineState& m);
void NormalDistributionKey(MachineState& m);
void MemoryWindowKey(MachineState& m);
void NoAction(MachineState& m);

// STO g <-: ends the entry and puts X onto the clipboard (RCL g <- is PasteX).
void CopyXKey(MachineState& m);

// The "hold" of a key released after its preview timed out: X is shown again
// a second later and the key's own function is not performed.
void HoldKey(MachineState& m);
// The second of HoldKey is over: X shows again.
void EndDisplayHold(MachineState& m);
// Leaves the application: timers stop, the overflow flag clears, the shell closes.
void ExitApplication(MachineState& m);

}  // namespace quillix
