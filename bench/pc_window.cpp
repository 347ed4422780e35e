// SPDX-License-Identifier: MIT
// The window backend's costs under an X server (a private Xvfb when DISPLAY
// is not set): presenting one changed 320 x 200 frame at the default window
// size (and a 1024 x 768 one), and the processor time of a program that
// waits 10 s for a key with its picture on the screen (the goal: well under
// 1 % of one core).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/backend.h"
#include "pc/keyboard.h"
#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/retrace.h"
#include "pc/start.h"
#include "pc/vesa.h"
#include "pc/video.h"

extern char** environ;

namespace {

pid_t g_xvfb = -1;

// Starts a private X server and points DISPLAY at it; false when it cannot.
bool StartXServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  g_xvfb = fork();
  if (g_xvfb == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(fds[1], 1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
           "1280x1024x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  struct pollfd ready {
    fds[0], POLLIN, 0
  };
  while (number.find('\n') == std::string::npos && poll(&ready, 1, 15000) > 0) {
    char buffer[16];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return false;
  setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  return true;
}

void StopXServer() {
  if (g_xvfb <= 0) return;
  kill(g_xvfb, SIGTERM);
  waitpid(g_xvfb, nullptr, 0);
}

// The PC with its window open in mode 13h, once for the whole run.
bool StartPc() {
  static int started = -1;
  if (started < 0) {
    setenv("PCHOST_VIDEO", "window", 1);
    setenv("PCHOST_FULLSCREEN", "0", 1);
    static char name[] = "pc_window_bench";
    static char* argv[] = {name, nullptr};
    pc::Start(1, argv, {"pcbench", false});
    uint8_t display = 0;
    started = pc::DisplayCombination(&display) ? 1 : 0;
    if (started) {
      pc::SetVideoMode(pc::kVgaMode);
      uint8_t* frame = pc::VideoMemory();
      for (int i = 0; i < 64000; ++i) frame[i] = static_cast<uint8_t>(i % 320);
    }
  }
  return started == 1;
}

// Every pixel changed: the whole picture is converted, scaled and sent.
void BM_PresentWholeFrame(benchmark::State& state) {
  if (!StartPc()) {
    state.SkipWithError("no display");
    return;
  }
  uint8_t* frame = pc::VideoMemory();
  const pc::detail::Backend& backend = pc::detail::ActiveBackend();
  uint8_t colour = 0;
  for (auto _ : state) {
    ++colour;
    for (unsigned i = 0; i < 64000U; ++i) frame[i] = static_cast<uint8_t>(colour + (i & 15));
    backend.Present();
  }
}

void BM_PresentFrame(benchmark::State& state) {
  if (!StartPc()) {
    state.SkipWithError("no display");
    return;
  }
  uint8_t* frame = pc::VideoMemory();
  const pc::detail::Backend& backend = pc::detail::ActiveBackend();
  unsigned i = 0;
  for (auto _ : state) {
    frame[(i++ * 7919U) % 64000U] ^= 0x55;  // a changed frame: it is drawn, not skipped
    backend.Present();
  }
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentWholeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

double ProcessSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The key comes from the X server (xdotool) after 10 s; meanwhile the
// program sits in the BIOS key read with its picture shown.
void BM_IdleKeyWait(benchmark::State& state) {
  if (!StartPc()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    // posix_spawn: no copy-on-write faults charged to the waiting program.
    pid_t typist = -1;
    char sh[] = "sh", dash_c[] = "-c";
    char script[] =
        "sleep 10; xdotool search --onlyvisible --name '^pcbench$' windowfocus --sync key a";
    char* typist_argv[] = {sh, dash_c, script, nullptr};
    if (posix_spawnp(&typist, "sh", nullptr, nullptr, typist_argv, environ) != 0) {
      state.SkipWithError("cannot start xdotool");
      return;
    }
    const double cpu_before = ProcessSeconds();
    const auto wall_before = std::chrono::steady_clock::now();
    const uint16_t pair = pc::ReadKey();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = ProcessSeconds() - cpu_before;
    waitpid(typist, nullptr, 0);
    state.counters["wait_s"] = wall;
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    if ((pair & 0xFF) != 'a') state.SkipWithError("the key did not arrive");
  }
}
BENCHMARK(BM_IdleKeyWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The game's frame tick on the real clock, with a changed frame each time as
// in a game: how late after the start of its retrace the tick returns (the
// frame is shown first), and how many retraces go by unseen.
void BM_FrameTick(benchmark::State& state) {
  if (!StartPc()) {
    state.SkipWithError("no display");
    return;
  }
  const pc::detail::Backend& backend = pc::detail::ActiveBackend();
  uint8_t* frame = pc::VideoMemory();
  uint64_t worst = 0, total = 0, ticks = 0, missed = 0, previous = 0;
  for (auto _ : state) {
    frame[(ticks * 7919U) % 64000U] ^= 0x55;
    pc::WaitWhileRetrace();
    pc::WaitUntilRetrace();
    const uint64_t now = backend.Now();
    const uint64_t retrace = pc::detail::RetraceAt(now);
    const uint64_t late = now - pc::detail::RetraceStart(retrace);
    worst = std::max(worst, late);
    total += late;
    if (previous != 0 && retrace != previous + 1) ++missed;
    previous = retrace;
    ++ticks;
  }
  state.counters["late_mean_us"] = static_cast<double>(total) / static_cast<double>(ticks) / 1e3;
  state.counters["late_worst_us"] = static_cast<double>(worst) / 1e3;
  state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_FrameTick)->Iterations(140)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest picture: 1024 x 768 (VESA mode 105h), at its own window size.
void BM_PresentVesaFrame(benchmark::State& state) {
  if (!StartPc() || !pc::VesaSetMode(pc::kVesa1024x768)) {
    state.SkipWithError("no VESA display");
    return;
  }
  uint8_t* memory = pc::VideoMemory();  // the first 64 KB of the picture
  const pc::detail::Backend& backend = pc::detail::ActiveBackend();
  unsigned i = 0;
  for (auto _ : state) {
    memory[(i++ * 7919U) % 65536U] ^= 0x55;
    backend.Present();
  }
}
BENCHMARK(BM_PresentVesaFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!std::getenv("DISPLAY") && !StartXServer()) std::fprintf(stderr, "no X server\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopXServer();
  return 0;
}
