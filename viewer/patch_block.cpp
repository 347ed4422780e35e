// SPDX-License-Identifier: MIT
// The patch block itself, with the values of the unconfigured program (those
// of configuration 1). The build patches copies of this file's bytes into
// kw1 .. kw8; the program never folds them into constants.
#include "viewer/patch_block.h"

namespace kw {
namespace {

// A text of exactly its literal's length, without a terminating NUL: the
// block's fields are byte runs, and a text of another length does not compile.
template <std::size_t N>
constexpr std::array<char, N - 1> Text(const char (&text)[N]) {
  std::array<char, N - 1> out{};
  for (std::size_t i = 0; i + 1 < N; ++i) out[i] = text[i];
  return out;
}

// Two texts in one field: marker 1's opening words and its fixed ending,
// the closing words and the version line.
template <std::size_t N, std::size_t M>
constexpr std::array<char, N + M - 2> Text(const char (&opening)[N], const char (&ending)[M]) {
  std::array<char, N + M - 2> out{};
  for (std::size_t i = 0; i + 1 < N; ++i) out[i] = opening[i];
  for (std::size_t i = 0; i + 1 < M; ++i) out[N - 1 + i] = ending[i];
  return out;
}

}  // namespace

// used: the block is referenced only through volatile reads, and must reach
// the executable whole even where a linker drops what looks unreferenced.
[[gnu::used]] constinit const volatile PatchBlockLayout PatchBlock = {
    Text("Ouvrir KW dans un editeur hexadecimal et ", kDigitMarkerEnd),
    8,
    Text(kSpaceMarker),
    10,
    Text(kEnterMarker),
    9,
    Text("Ne changez rien ailleurs et gardez une copie non modifiee du programme.  ", kVersionLine),
};

uint8_t DigitLimit() {
  return PatchBlock.digit_limit;
}
uint8_t SpaceCode() {
  return PatchBlock.space_code;
}
uint8_t EnterCode() {
  return PatchBlock.enter_code;
}

}  // namespace kw
