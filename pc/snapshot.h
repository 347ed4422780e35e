// SPDX-License-Identifier: MIT
// Inside the layer: snapshots of what a user would see, the visible picture
// or the text screen, named by the key script or by PCHOST_SNAPSHOT_EXIT.
#pragma once

#include <string>

namespace pc::detail {

// Writes PREFIX + name + ".png" of the visible picture, or ".txt" of the
// text screen in text mode (PCHOST_SNAPSHOT gives PREFIX).
void WriteSnapshot(const std::string& name);

}  // namespace pc::detail
