// Runs one of the project's executables as a user would, with its own
// environment, and collects what it left: exit code, standard output and
// standard error. Also reads back indexed PNG snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;                         // after the program name
  std::vector<std::pair<std::string, std::string>> env;  // added to a minimal environment
  std::string working_dir;                               // "" = a fresh temporary folder
  std::string input;                                     // standard input ("" = empty)
  int timeout_seconds = 120;                             // killed after that: exit_code -2
  int closed_descriptor = -1;  // 0, 1 or 2: started with that one closed (its text stays "")
};

RunResult RunProgram(const std::string& path, const RunOptions& options);

// A fresh empty folder under the system's temporary folder.
std::string MakeTempDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

// An 8-bit indexed PNG as the layer writes it.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // palette indices, row by row
  std::vector<uint8_t> palette;  // 256 x (r, g, b), 8-bit
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ReadIndexedPng(const std::string& path, IndexedImage* image);

}  // namespace e2e
