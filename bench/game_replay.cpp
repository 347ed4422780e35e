// SPDX-License-Identifier: MIT
// A ten-minute game (42,000 frames) replayed headless through the real
// executable, in wall time: a generated key script plays like a restless
// player (arrows held for a while, drops, Enter to leave every wait), game
// after game, and quits at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

extern char** environ;

namespace {

constexpr int kFrames = 42000;

std::string WriteScript(const std::filesystem::path& dir) {
  std::mt19937 random(20240601);
  std::string script = "@20 tap Enter\n";
  int tick = 40;
  while (tick < kFrames) {
    const char* key = random() % 2 ? "Left" : "Right";
    const int hold = 9 + static_cast<int>(random() % 60);
    script += "@" + std::to_string(tick) + " press " + key + "\n";
    script += "@" + std::to_string(tick + hold) + " release " + key + "\n";
    tick += hold + 5;
    // Enter drops the block, and ends the game-over wait, the name entry
    // and the table's prompt (play again).
    script += "@" + std::to_string(tick) + " tap Enter\n";
    tick += 10 + static_cast<int>(random() % 40);
  }
  script += "@" + std::to_string(tick) + " tap Esc\n";
  script += "@" + std::to_string(tick + 5) + " tap Enter\n";
  script += "@" + std::to_string(tick + 10) + " tap Esc\n";
  const auto path = dir / "replay.keys";
  std::ofstream(path) << script;
  return path.string();
}

void BM_TenMinuteReplay(benchmark::State& bench) {
  const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  const auto program = bin / "vorblix";
  const auto dir =
      std::filesystem::temp_directory_path() / ("vorblix-replay-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string keys = WriteScript(dir);
  const std::string env_keys = "PCHOST_KEYS=" + keys;
  const std::string env_snap = "PCHOST_SNAPSHOT=" + (dir / "snap-").string();
  std::string env_video = "PCHOST_VIDEO=headless";
  char* envp[] = {env_video.data(), const_cast<char*>(env_keys.c_str()),
                  const_cast<char*>(env_snap.c_str()), nullptr};
  int status = 0;
  for (auto _ : bench) {
    // A fresh table every time: the program file's name has no full stop, so
    // the table lands in the working folder.
    std::filesystem::remove(dir / "VORBLIX.HIS");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp) != 0) {
      bench.SkipWithError("cannot start vorblix");
      break;
    }
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    bench.SkipWithError("vorblix did not end with exit code 0");
  }
  bench.counters["frames"] = kFrames;
  bench.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(bench.iterations()) * kFrames, benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TenMinuteReplay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
