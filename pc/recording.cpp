// SPDX-License-Identifier: MIT
// The recording file: opened before the program starts, written a retrace's
// lines at a time with one write each, so that what was played is on the
// disk even when the program is killed or crashes; a replay of an unfinished
// recording goes as far as it goes.
#include "pc/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/key_script.h"
#include "pc/keys.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/timer.h"
#include "pc/user_files.h"

namespace pc::detail {

namespace {

struct RecordingFile {
  int fd = -1;
  std::string path;
  std::string pending;  // the lines not yet written
  uint64_t written = 0;
};
RecordingFile g_recording;

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void StopWith(const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "pc: the recording %s stopped here: %s\n",
               QuotedValue(g_recording.path).c_str(), why.c_str());
  std::fflush(stderr);
  close(g_recording.fd);
  g_recording.fd = -1;
  g_recording.pending.clear();
}

void AddLine(uint64_t tick, std::string_view event) {
  if (g_recording.fd < 0) return;
  g_recording.pending += '@';
  g_recording.pending += std::to_string(tick);
  g_recording.pending += ' ';
  g_recording.pending += event;
  g_recording.pending += '\n';
}

}  // namespace

std::string ClockText(uint32_t hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", hundredths / 360000 % 24,
                hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
  return text;
}

void StartRecording(const char* played_in) {
  const std::string& path = GetSettings().record_path;
  if (path.empty()) return;
  // What a replay must give the same way: the program (its file name names
  // the game's score file), its parameters and the adapter; then the time
  // of day the clock-seeded game started from.
  std::string head = std::string("# recorded in ") + played_in + ": program " +
                     QuotedValue(BaseName(ProgramPath())) + ", parameters " +
                     QuotedValue(CommandTail()) + ", PCHOST_ADAPTER=vga\n";
  head += std::string(kClockLine) + ClockText(DayStart()) + "\n";
  // The head replaces an older file in one step (through links of the
  // user's own only, its mode kept); the events go after it as they come.
  std::string error;
  const int fd = ReplaceFileKeepOpen(path, head, &error);
  if (fd < 0) RefuseSetting("PCHOST_RECORD: cannot write " + QuotedValue(path) + ": " + error);
  g_recording.fd = fd;
  g_recording.path = path;
  g_recording.written = head.size();
}

bool Recording() {
  return g_recording.fd >= 0;
}

void RecordKey(uint64_t tick, Key key, bool down) {
  if (key < 0 || key >= kKeyCount) return;
  AddLine(tick, std::string(down ? "press " : "release ") + kKeys[key].name);
}

void RecordClose(uint64_t tick) {
  AddLine(tick, "close");
}

void FlushRecording() {
  RecordingFile& r = g_recording;
  if (r.fd < 0 || r.pending.empty()) return;
  // A longer file would be refused as a key script: what is recorded stays
  // replayable.
  if (r.written + r.pending.size() > kMaxScriptBytes) {
    StopWith("a key script holds at most 16 MiB");
    return;
  }
  for (size_t done = 0; done < r.pending.size();) {
    const ssize_t wrote = write(r.fd, r.pending.data() + done, r.pending.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      StopWith(std::strerror(wrote < 0 ? errno : EIO));
      return;
    }
    done += static_cast<size_t>(wrote);
  }
  r.written += r.pending.size();
  r.pending.clear();
}

void StopRecording() {
  FlushRecording();
  if (g_recording.fd >= 0) close(g_recording.fd);
  g_recording.fd = -1;
}

bool FindRecordedClock(std::string_view script, bool* found, uint32_t* hundredths,
                       std::string* error) {
  *found = false;
  int number = 0;
  for (size_t start = 0; start < script.size();) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(start, end - start);
    start = end + 1;
    ++number;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    if (line.front() != '#') return true;  // the events begin: a head has no clock after them
    if (line.substr(0, kClockLine.size()) != kClockLine) continue;
    const std::string_view value = line.substr(kClockLine.size());
    if (!ParseClock(value, hundredths)) {
      *error = "line " + std::to_string(number) + ": PCHOST_CLOCK: " + QuotedValue(value) +
               " is not a time HH:MM:SS.hh";
      return false;
    }
    *found = true;
    return true;
  }
  return true;
}

}  // namespace pc::detail
