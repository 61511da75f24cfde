#pragma once

// Sine and cosine in the given angle mode, with the exact zeros of DEG and GRAD, rounded to ten
// digits; shared by SIN, COS and the polar conversions.

namespace quillix {

double SinInAngleMode(int angleMode, double angle, bool& overflow);
double CosInAngleMode(int angleMode, double angle, bool& overflow);

}  // namespace quillix
