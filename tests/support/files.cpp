// SPDX-License-Identifier: MIT
#include "tests/support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace support {

// Helpers that make temporary folders, move whole files in and out of memory and list folders.
// TempFolder pairs MakeTempDir with RemoveFolder, while the byte and program-copying functions all
// go through ReadFile and WriteFile. Failures come back as empty or false results.
std::string TempBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

std::string MakeTempDir(const std::string& name, const std::string& base) {
  // mkdtemp overwrites the six X's in place, so pattern ends up holding the real folder name.
  std::string pattern = base + "/" + name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

TempFolder::TempFolder(const std::string& name, const std::string& base)
    : dir(MakeTempDir(name, base)) {}

TempFolder::~TempFolder() {
  RemoveFolder(dir);
}

void RemoveFolder(const std::string& dir) {
  std::error_code ignored;
  // The check covers a TempFolder whose folder could not be made; the error code keeps remove_all
  // from throwing inside the destructor.
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
  // Closing flushes the buffer first, so a write that fails only then still shows in the result.
  out.close();
  return static_cast<bool>(out);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string data = ReadFile(path);
  return std::vector<uint8_t>(data.begin(), data.end());
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& data) {
  return WriteFile(path, std::string(data.begin(), data.end()));
}

void CopyProgram(const std::string& from, const std::string& to) {
  WriteFile(to, ReadFile(from));
  chmod(to.c_str(), 0755);
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace support
