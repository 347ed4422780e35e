// SPDX-License-Identifier: MIT
// Inside the layer: snapshots of what a user would see, the visible picture
// or the text screen, named by the key script or by PCHOST_SNAPSHOT_EXIT.
#pragma once

#include <string>
#include <string_view>

namespace pc::detail {

// Writes PREFIX + name + ".png" of the visible picture, or ".txt" of the
// text screen in text mode (PCHOST_SNAPSHOT gives PREFIX).
void WriteSnapshot(const std::string& name);

// What is wrong with a snapshot's name, "must not hold ...", or "" for a
// name that stays inside the prefix's folder, one line in any message.
std::string SnapshotNameFault(std::string_view name);

}  // namespace pc::detail
