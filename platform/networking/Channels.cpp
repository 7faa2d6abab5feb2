/*
 * Converts Wi-Fi channel numbers to centre frequencies and back by fixed offsets at 5 MHz a
 * channel, and sorts frequencies into bands, without shared state.
 */
#include "platform/networking/Channels.h"

#include <cstdint>

namespace Ryx::Networking {

unsigned ChannelToFrequency(unsigned channel) {
  if (channel >= 1 && channel <= 13) return 2407 + 5 * channel;
  // The 5 MHz step would put channel 14 at 2477, so its 2484 needs a case of its own.
  if (channel == 14) return 2484;
  if (channel >= 34 && channel <= 165) return 5000 + 5 * channel;
  if (channel >= 183 && channel <= 196) return 4000 + 5 * channel;
  return 0;
}

unsigned FrequencyToChannel(unsigned frequency) {
  if (frequency == 2484) return 14;
  // Centres here end in 2 or 7, so 2 comes off before the test: 2437 gives 2435, then 25 / 5 + 1 =
  // 6.
  if (frequency >= 2412 && frequency <= 2477 && (frequency - 2) % 5 == 0)
    return (frequency - 2412) / 5 + 1;
  if (frequency % 5 != 0) return 0;
  if (frequency >= 4915 && frequency <= 4980) return (frequency - 4915) / 5 + 183;
  if (frequency >= 5170 && frequency <= 5825) return (frequency - 5170) / 5 + 34;
  return 0;
}

unsigned FrequencyToBand(unsigned frequency) {
  if (frequency >= 2400 && frequency <= 2500) return 2400;
  if (frequency >= 4900 && frequency <= 5900) return 5000;
  // Wide arithmetic: rounding up near the top of the range would wrap to 0.
  const uint64_t rounded = (uint64_t{frequency} + 500) / 1000 * 1000;
  return rounded > UINT32_MAX ? frequency / 1000 * 1000 : static_cast<unsigned>(rounded);
}

}  // namespace Ryx::Networking
