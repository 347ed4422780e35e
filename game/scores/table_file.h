// SPDX-License-Identifier: MIT
// The high-score table's file as the system keeps it: read, found missing,
// written in one step, and the questions the table's place asks. CMake
// builds game/scores/posix/table_file.cpp or game/scores/windows/table_file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/scores/score_file.h"

namespace vorblix::scores {

// The folder of path ("." for a name alone).
std::string FolderOf(const std::string& path);
// The path from the root, for a message.
std::string AbsolutePath(const std::string& path);

// A table the player may write where it stands, or a new one in the folder.
bool MayWriteBeside(const std::string& folder, const std::string& table);
// Nothing at all stands at path.
bool TableFileMissing(const std::string& path);

// The table's bytes at path (*got of them, at most kFileBytes); false where
// it is no plain file or cannot be opened, for writing too where asked.
// Nothing waits on a device or a pipe at the path.
bool ReadTableFile(const std::string& path, bool writable, uint8_t data[kFileBytes], size_t* got);

// Replaces the table at path with data, whole or not at all, whenever it is
// interrupted; make_folder first makes the player's data folder it stands
// in. False with *why (a phrase) where nothing was saved.
bool WriteTableFile(const std::string& path, bool make_folder, const uint8_t data[kFileBytes],
                    std::string* why);

}  // namespace vorblix::scores
