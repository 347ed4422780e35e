// SPDX-License-Identifier: MIT
// The patch block: KW's three configuration bytes, each stored in the
// executable right behind a marker text ending in "->:", so that a user finds
// and edits them in the program file with a byte editor or tools/kwpatch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kw {

// The texts that locate the bytes. Marker 1 is found by its fixed ending, as
// its opening words may differ from copy to copy.
inline constexpr char kDigitMarkerEnd[] =
    "change la valeur 1-9 (ou 0 si aucun chiffre) apres le deux-points->:";
inline constexpr char kSpaceMarker[] = "<----- ecrit 0 si ne veux pas ESPACE apres le ->:";
inline constexpr char kEnterMarker[] = "<----- ecrit 0 si ne veux pas ENTER apres le ->:";
// The end of the block's closing text: KW's name and version.
inline constexpr char kVersionLine[] = "KW, menu a images, version 1.0, 2026.";

// One contiguous block, laid out as in the DOS program after its 3-byte jump:
// every field stands at the same distance from the block's start.
struct PatchBlockLayout {
  std::array<char, 109> digit_marker;
  uint8_t digit_limit;
  std::array<char, 49> space_marker;
  uint8_t space_code;
  std::array<char, 48> enter_marker;
  uint8_t enter_code;
  std::array<char, 110> closing_text;
};

// Distances from the block's start: the DOS image offsets less the 3-byte jump.
inline constexpr std::size_t kBlockStart = 0x0003;
static_assert(offsetof(PatchBlockLayout, digit_marker) == 0x0003 - kBlockStart);
static_assert(offsetof(PatchBlockLayout, digit_limit) == 0x0070 - kBlockStart);
static_assert(offsetof(PatchBlockLayout, space_marker) == 0x0071 - kBlockStart);
static_assert(offsetof(PatchBlockLayout, space_code) == 0x00A2 - kBlockStart);
static_assert(offsetof(PatchBlockLayout, enter_marker) == 0x00A3 - kBlockStart);
static_assert(offsetof(PatchBlockLayout, enter_code) == 0x00D3 - kBlockStart);
static_assert(offsetof(PatchBlockLayout, closing_text) == 0x00D4 - kBlockStart);
static_assert(sizeof(PatchBlockLayout) == 0x0142 - kBlockStart);

// The block in the loaded image. Volatile: every read goes to the image, so a
// byte changed in the file is what the program sees.
extern const volatile PatchBlockLayout PatchBlock;

// The three configuration bytes, read from the loaded image at every use, so
// that editing the file changes the copy's behaviour.
uint8_t DigitLimit();
uint8_t SpaceCode();
uint8_t EnterCode();

}  // namespace kw
