// SPDX-License-Identifier: MIT
// The patch block as it stands in the program: each marker ends in "->:"
// right before its byte, in one block with the DOS program's distances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/patch_block.h"

namespace {

// The block's bytes as the file holds them.
std::string BlockBytes() {
  std::string bytes(sizeof kw::PatchBlock, '\0');
  const volatile char* p = reinterpret_cast<const volatile char*>(&kw::PatchBlock);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = p[i];
  return bytes;
}

TEST(KwPatchBlock, MarkersStandRightBeforeTheirBytes) {
  const std::string block = BlockBytes();
  ASSERT_EQ(block.size(), 319u);
  const std::string digit_end = kw::kDigitMarkerEnd;
  EXPECT_EQ(block.substr(109 - digit_end.size(), digit_end.size()), digit_end);
  EXPECT_EQ(block.substr(110, 49), "<----- ecrit 0 si ne veux pas ESPACE apres le ->:");
  EXPECT_EQ(block.substr(160, 48), "<----- ecrit 0 si ne veux pas ENTER apres le ->:");
  // The texts are plain printable characters: nothing a byte editor user
  // could take for the byte to edit.
  for (size_t i : {size_t{0}, size_t{209}}) {
    const size_t length = i == 0 ? 109 : 110;
    for (size_t k = i; k < i + length; ++k) {
      EXPECT_TRUE(block[k] >= 32 && block[k] < 127) << "offset " << k;
    }
  }
  EXPECT_EQ(block.find("->:", 209), std::string::npos) << "the closing text has no marker";
}

TEST(KwPatchBlock, TheProgramReadsTheBlock) {
  // The unconfigured program carries configuration 1.
  EXPECT_EQ(kw::DigitLimit(), 8);
  EXPECT_EQ(kw::SpaceCode(), 10);
  EXPECT_EQ(kw::EnterCode(), 9);
  const std::string block = BlockBytes();
  EXPECT_EQ(static_cast<uint8_t>(block[109]), kw::DigitLimit());
  EXPECT_EQ(static_cast<uint8_t>(block[159]), kw::SpaceCode());
  EXPECT_EQ(static_cast<uint8_t>(block[208]), kw::EnterCode());
}

}  // namespace
