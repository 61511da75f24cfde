/*
 * Checks that a brightness offset is added to each colour byte of a picture and that the result
 * stays between 0 and 255.
 */
#include <gtest/gtest.h>

#include "shell/face/picture.h"

namespace quillix {
namespace {

TEST(Brightness, EachByteMovesByTheOffsetWithinItsRange) {
  struct Case {
    int byte, offset, expected;
  };
  const Case cases[] = {
      {230, 30, 255}, {224, 30, 254}, {225, 30, 255}, {0, 10, 10},   {255, 10, 255},
      {40, -30, 10},  {30, -30, 0},   {31, -30, 1},   {200, 0, 200}, {0, -10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrightenByte(c.byte, c.offset), c.expected) << c.byte << " " << c.offset;
  }
}

TEST(Brightness, EveryColourByteOfEveryPixelChanges) {
  Picture p = BlankPicture(501, 2, 1, RgbColour(10, 128, 250));
  p.At(1, 0) = RgbColour(0, 60, 255);
  ApplyBrightness(p, 20);
  EXPECT_EQ(p.At(0, 0), RgbColour(30, 148, 255));
  EXPECT_EQ(p.At(1, 0), RgbColour(20, 80, 255));
  // Clamping loses information: blue went from 250 to 255, not 270, so taking 30 away gives 225,
  // not 240.
  ApplyBrightness(p, -30);
  EXPECT_EQ(p.At(0, 0), RgbColour(0, 118, 225));
}

}  // namespace
}  // namespace quillix
