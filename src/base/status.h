#pragma once

// The status every operation returns and the message slots the display shows for it; the
// message texts themselves live with the machine's messages.

namespace quillix {

// Every operation reports one of these; anything but success is the slot of
// the message that replaces the display.
using StatusCode = int;

inline constexpr StatusCode kErrorMath = 0;        // improper mathematical operation
inline constexpr StatusCode kErrorDescriptor = 1;  // matrix descriptor where a number is needed
inline constexpr StatusCode kErrorStatistics = 2;
inline constexpr StatusCode kErrorIndex = 3;    // register index or matrix element
inline constexpr StatusCode kErrorLabel = 4;    // label or line not found, memory full
inline constexpr StatusCode kErrorReturns = 5;  // more than seven pending returns
inline constexpr StatusCode kErrorFlag = 6;
inline constexpr StatusCode kErrorRecursion = 7;
inline constexpr StatusCode kErrorNoRoot = 8;
inline constexpr StatusCode kErrorMemory = 10;
inline constexpr StatusCode kErrorMatrixArgument = 11;
inline constexpr StatusCode kStatusOk = 12;
inline constexpr StatusCode kStatusSkip = 21;  // success, and skip the next program line

// Message slots that are not errors.
inline constexpr int kMessageBlank = 12;  // dark phase of the RUNNING blink
inline constexpr int kMessageNull = 14;
inline constexpr int kMessageReset = 15;
inline constexpr int kMessageRunning = 16;

}  // namespace quillix
