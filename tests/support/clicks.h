// SPDX-License-Identifier: MIT
// The speaker's clicks found in captured samples: each stretch of sound
// between silences, its length and its frequency measured from the square
// wave's sign changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct Click {
  std::size_t start = 0;   // first sample of the sound
  std::size_t length = 0;  // samples up to the next silent one
  // Frequency from the half periods: the wave starts on its rising half at
  // the click's first sample, so the start and each change of sign bound
  // the half periods. 0 when the click is shorter than a half period.
  double hertz = 0;
};

// Every click in `samples` (0 is silence) at `rate` samples per second.
std::vector<Click> FindClicks(const std::vector<int16_t>& samples, int rate);

// The samples in a capture of SDL's disk audio driver: 16-bit, in the
// machine's byte order, no header (empty when there is no such file).
std::vector<int16_t> ReadSamples(const std::string& path);

}  // namespace support
