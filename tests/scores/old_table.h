// SPDX-License-Identifier: MIT
// The table the kill tests start each save from, on both systems.
#pragma once

#include <string>

namespace scores_test {

// Twelve garbled names with the scores 12 down to 1: any played game enters.
inline std::string OldTable() {
  std::string table(1020, ' ');
  for (int i = 0; i < 12; ++i) {
    table[static_cast<size_t>(i * 85 + 81)] = static_cast<char>(12 - i);
    for (int k = 1; k < 4; ++k) table[static_cast<size_t>(i * 85 + 81 + k)] = '\0';
  }
  return table;
}

}  // namespace scores_test
