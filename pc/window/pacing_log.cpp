// SPDX-License-Identifier: MIT
// The pacing log: times kept in memory while the program runs (no file
// access inside the frame), a bounded number of them, written at the end.
#include "pc/window/pacing_log.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/settings.h"
#include "pc/user_files.h"

namespace pc::window {
namespace {

// About four hours of retraces at 70 a second.
constexpr size_t kMostTimes = 1u << 20;

struct PacingLog {
  std::FILE* file = nullptr;
  std::vector<uint64_t> times;
};
PacingLog g_log;

}  // namespace

void PacingLogOpen() {
  const std::string& path = detail::GetSettings().pacing_log;
  if (path.empty()) return;
  std::string error;
  const int fd = ReplaceFileKeepOpen(path, "", &error);
  g_log.file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (g_log.file == nullptr) {
    detail::RefuseSetting("PCHOST_PACING_LOG: cannot write " + detail::QuotedValue(path) + ": " +
                          error);
  }
  g_log.times.reserve(1u << 16);
}

void PacingLogRecord(uint64_t ns) {
  if (g_log.file != nullptr && g_log.times.size() < kMostTimes) g_log.times.push_back(ns);
}

void PacingLogClose() {
  if (g_log.file == nullptr) return;
  for (uint64_t ns : g_log.times)
    std::fprintf(g_log.file, "%llu\n", static_cast<unsigned long long>(ns));
  std::fclose(g_log.file);
  g_log.file = nullptr;
}

}  // namespace pc::window
