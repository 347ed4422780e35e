// SPDX-License-Identifier: MIT
// Files for the tests: fresh temporary folders (removed with all they hold
// when the test is done with them), a file read or written whole, a
// program copied where a test runs it, and what a folder holds.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace support {

// TMPDIR, or /tmp where it is unset or empty.
std::string TempBase();

// A fresh empty folder `base`/`name`-XXXXXX; "" when none can be made.
std::string MakeTempDir(const std::string& name = "test", const std::string& base = TempBase());

// A fresh folder, removed with everything in it when this goes.
struct TempFolder {
  explicit TempFolder(const std::string& name = "test", const std::string& base = TempBase());
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  std::string dir;  // "" when none could be made
};

// Removes `dir` with everything in it; nothing for "".
void RemoveFolder(const std::string& dir);

// The whole file ("" when it cannot be read); the whole file written,
// true when it was.
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& data);
// The same as bytes.
std::vector<uint8_t> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& data);

// Copies the program `from` to `to` and makes the copy executable (0755).
void CopyProgram(const std::string& from, const std::string& to);

// The names in folder `dir` (none when it cannot be read).
std::set<std::string> Entries(const std::string& dir);

}  // namespace support
