// SPDX-License-Identifier: MIT
// UTF-8 encoding of the code page 437 glyphs.
#include "pc/cp437.h"

namespace pc::detail {

void AppendCp437(std::string& out, uint8_t c) {
  const char16_t u = kCp437[c];
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace pc::detail
