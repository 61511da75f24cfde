#pragma once

namespace quillix {

// Sine and cosine of an angle in the given angle mode, with the exact zeros
// of DEG and GRAD, rounded to ten digits. Shared by SIN/COS and the polar
// conversions.
double SinInAngleMode(int angleMode, double angle, bool& overflow);
double CosInAngleMode(int angleMode, double angle, bool& overflow);

}  // namespace quillix
