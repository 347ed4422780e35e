// SPDX-License-Identifier: MIT
#include "tests/support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace support {

// Reads and writes files whole and hands out temporary folders, reporting failure by an empty or
// false result. TempFolder pairs MakeTempDir with RemoveFolder, so a folder lasts as long as its
// object. The byte and program-copy helpers go through ReadFile and WriteFile, which open in
// binary mode and so keep every byte as it is.
std::string TempBase() {
  for (const char* variable : {"TMPDIR", "TEMP"}) {
    const char* base = std::getenv(variable);
    if (base != nullptr && *base != '\0') return base;
  }
  return "/tmp";
}

// A new folder of the test's alone (as mkdtemp makes it, on Windows too).
std::string MakeTempDir(const std::string& name, const std::string& base) {
  static std::mt19937 random(std::random_device{}());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = base + "/" + name + "-";
    // sizeof counts the closing NUL as well, so one is taken off to keep it out of the names.
    for (int i = 0; i < 6; ++i) path += kLetters[random() % (sizeof kLetters - 1)];
    std::error_code error;
    // True only when this call made the folder; one that already exists gives false.
    if (std::filesystem::create_directory(path, error)) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      return path;
    }
    // A taken name is worth another draw. If nothing is there, the base itself is at fault and
    // another name would fail too.
    if (!std::filesystem::exists(path, error)) return {};
  }
  return {};
}

TempFolder::TempFolder(const std::string& name, const std::string& base)
    : dir(MakeTempDir(name, base)) {}

TempFolder::~TempFolder() {
  RemoveFolder(dir);
}

void RemoveFolder(const std::string& dir) {
  std::error_code ignored;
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
  // Closing flushes the buffer, so a late write error still shows in the result.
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
