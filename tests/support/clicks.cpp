// SPDX-License-Identifier: MIT
// Finding clicks in a capture of the speaker: a click is a run of non-zero
// samples; its frequency is taken from the spacing of its sign changes.
#include "tests/support/clicks.h"

#include <cstring>

#include "tests/support/files.h"

namespace support {

std::vector<Click> FindClicks(const std::vector<int16_t>& samples, int rate) {
  std::vector<Click> clicks;
  std::size_t i = 0;
  while (i < samples.size()) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    Click click;
    click.start = i;
    std::size_t last_change = i, changes = 0;
    std::size_t j = i + 1;
    for (; j < samples.size() && samples[j] != 0; ++j) {
      if ((samples[j] > 0) != (samples[j - 1] > 0)) {
        last_change = j;
        ++changes;
      }
    }
    click.length = j - i;
    if (changes > 0) {
      const double half_period =
          static_cast<double>(last_change - i) / static_cast<double>(changes);
      click.hertz = static_cast<double>(rate) / (2 * half_period);
    }
    clicks.push_back(click);
    i = j;
  }
  return clicks;
}

std::vector<int16_t> ReadSamples(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

}  // namespace support
