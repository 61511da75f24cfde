#include <cmath>

#include "math/real_functions.h"
#include "math/result_builders.h"

namespace quillix {
namespace {

constexpr double kOneSixtieth = 0.016666666666666666;
constexpr double kOneThirtySixth = 0.027777777777777776;

double Rounded(double x, bool& overflow) {
  return RoundToTenDigits(x, overflow);
}

// The digits after the point of an H.MMSS value, split into whole minutes
// and the seconds divided by 100 (MM and .SS of MM.SS).
struct MinutesAndSeconds {
  double minutes;
  double hundredthSeconds;
};

MinutesAndSeconds SplitMinutes(double fraction, bool& overflow) {
  const double minutesText = Rounded(fraction * 100.0, overflow);
  const double minutes = std::floor(minutesText);
  return {minutes, Rounded(RoundedDifference(minutesText, minutes), overflow)};
}

// Decimal hours as an unnormalised H.MMSS: the seconds may round up to 60
// and the minutes with them, which the caller carries.
double PackHoursMinutesSeconds(double hours, double wholeHours, bool& overflow) {
  const double seconds = RoundedDifference(hours * 3600.0, wholeHours * 3600.0);
  const double minutes = std::floor(seconds * kOneSixtieth);
  const double secondsInMinute = RoundedDifference(seconds, minutes * 60.0);
  return Rounded((minutes * 0.01 + secondsInMinute * 0.0001) + wholeHours, overflow);
}

}  // namespace

MathResult ToHoursMinutesSeconds(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  const double sign = x.re < 0 ? -1.0 : 1.0;
  const double hours = std::fabs(x.re);
  double wholeHours = std::floor(hours);
  bool overflow = false;
  const double packed = PackHoursMinutesSeconds(hours, wholeHours, overflow);
  MinutesAndSeconds ms = SplitMinutes(RoundedDifference(packed, wholeHours), overflow);
  // 2.999999999 hours packs as 2.5960: sixty seconds become a minute, and
  // sixty minutes an hour.
  if (ms.hundredthSeconds >= 0.6) {
    ms.minutes += 1.0;
    ms.hundredthSeconds -= 0.6;
  }
  if (ms.minutes >= 60.0) {
    wholeHours += 1.0;
    ms.minutes -= 60.0;
  }
  MathResult result =
      RealResult(((ms.hundredthSeconds + ms.minutes) * 0.01 + wholeHours) * sign, x.im);
  result.overflow = result.overflow || overflow;
  return result;
}

// The digits are taken as they stand: 1.75 reads as one hour and 75 minutes.
MathResult ToHours(const MathContext&, Value x) {
  if (IsDescriptor(x)) return Failure(kErrorDescriptor);
  const double sign = x.re < 0 ? -1.0 : 1.0;
  const double packed = std::fabs(x.re);
  const double wholeHours = std::floor(packed);
  bool overflow = false;
  const double fraction = Rounded(RoundedDifference(packed, wholeHours), overflow);
  const MinutesAndSeconds ms = SplitMinutes(fraction, overflow);
  MathResult result = RealResult(
      ((ms.hundredthSeconds * kOneThirtySixth + ms.minutes * kOneSixtieth) + wholeHours) * sign,
      x.im);
  result.overflow = result.overflow || overflow;
  return result;
}

}  // namespace quillix
