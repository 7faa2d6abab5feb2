#pragma once
// Wi-Fi channel numbers, centre frequencies (MHz) and bands.

namespace Ryx::Networking {

// Channels 1..14 (2.4 GHz), 34..165 (5 GHz) and 183..196 (4.9 GHz); 0 otherwise.
unsigned ChannelToFrequency(unsigned channel);
// The channel of a centre frequency, 0 when it is none.
unsigned FrequencyToChannel(unsigned frequency);
// 2400 for 2400..2500, 5000 for 4900..5900, else rounded to the nearest thousand.
unsigned FrequencyToBand(unsigned frequency);

}  // namespace Ryx::Networking
