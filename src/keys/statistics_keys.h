#pragma once

// The key frames of the statistics functions (Σ+, Σ-, means, L.R. ...) around the routines
// of math/statistics.h.

namespace quillix {

struct MachineState;

// Each ends any entry first; on an error the message is shown and nothing
// changes.
void AccumulateKey(MachineState& m);          // Σ+
void RemoveKey(MachineState& m);              // Σ-
void MeansKey(MachineState& m);               // x-bar
void StandardDeviationsKey(MachineState& m);  // s
void LinearRegressionKey(MachineState& m);    // L.R.
void EstimateKey(MachineState& m);            // ŷ,r
void RecallSumsKey(MachineState& m);          // RCL Σ+
void ClearSumsKey(MachineState& m);           // CLEAR Σ

}  // namespace quillix
