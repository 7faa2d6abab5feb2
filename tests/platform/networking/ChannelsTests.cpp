/*
 * Checks the conversions between channel numbers, frequencies in MHz and bands against fixed
 * tables, where values on the edge of a valid range stand beside their nearest invalid neighbours
 * and 0 means no match.
 */
#include "platform/networking/Channels.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Ryx::Networking;

namespace {

struct Pair {
  unsigned in;
  unsigned out;
};

TEST(Channels, ChannelToFrequencyTable) {
  const Pair cases[] = {
      {0, 0},      {1, 2412},   {6, 2437},   {13, 2472},  {14, 2484},  {15, 0},
      {33, 0},     {34, 5170},  {36, 5180},  {165, 5825}, {166, 0},    {182, 0},
      {183, 4915}, {184, 4920}, {196, 4980}, {197, 0},    {UINT_MAX, 0},
  };
  for (const Pair& c : cases) EXPECT_EQ(ChannelToFrequency(c.in), c.out) << "channel " << c.in;
}

// The two directions are not exact inverses: 2477 (2407 + 5 * 14) and 2484 both give channel 14,
// but channel 14 gives back 2484 alone.
TEST(Channels, FrequencyToChannelTable) {
  const Pair cases[] = {
      {2412, 1},   {2437, 6},   {2472, 13},  {2477, 14},  {2484, 14},  {2413, 0},
      {2407, 0},   {2482, 0},   {4915, 183}, {4920, 184}, {4980, 196}, {4985, 0},
      {5170, 34},  {5180, 36},  {5182, 0},   {5825, 165}, {5830, 0},   {0, 0},
  };
  for (const Pair& c : cases) EXPECT_EQ(FrequencyToChannel(c.in), c.out) << c.in << " MHz";
}

// Outside 2400 to 2500 and 4900 to 5900 the band is the nearest thousand, halves going up: 1499
// gives 1000 and 1500 gives 2000. Adding 500 to UINT_MAX before dividing would wrap to 499 and
// give 0.
TEST(Channels, FrequencyToBandTable) {
  const Pair cases[] = {
      {2437, 2400}, {2400, 2400}, {2500, 2400}, {2501, 3000}, {2399, 2000},
      {5745, 5000}, {4900, 5000}, {5900, 5000}, {5901, 6000}, {4899, 5000},
      {3600, 4000}, {700, 1000},  {1499, 1000}, {1500, 2000}, {0, 0},
      {499, 0},     {UINT_MAX, 4294967000u},  // rounding up would not fit
  };
  for (const Pair& c : cases) EXPECT_EQ(FrequencyToBand(c.in), c.out) << c.in << " MHz";
}

}  // namespace
