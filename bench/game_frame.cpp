// SPDX-License-Identifier: MIT
// The game's heaviest work against its 14.3 ms frame: a full well of marked
// blocks in the last fading frame (420 random hits per block) with the scan,
// the score counter's redraw, and one colour scheme's generation.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/core/game_state.h"
#include "game/core/resolve_board.h"
#include "game/graphics/colours.h"
#include "game/graphics/font.h"
#include "game/graphics/screens.h"
#include "game/graphics/text.h"
#include "game/graphics/vga.h"
#include "pc/headless/headless_backend.h"

namespace {

using vorblix::core::GameState;

GameState FullWellAtTimer29() {
  GameState state{};
  vorblix::core::SetWellGeometry(state);
  state.Level = 1;
  vorblix::core::ClearBoard(state);
  for (int r = 1; r <= 12; ++r) {
    for (int c = 1; c <= 7; ++c) {
      state.Cells[r][c] = static_cast<uint8_t>(((c + 2 * r) % 7 + 1) | vorblix::core::kMarked);
    }
  }
  state.VanishTimer = 29;
  state.PendingScore = 123456;
  state.Score = 99999;
  state.ShownScore = 99994;
  return state;
}

void BM_WorstFrame(benchmark::State& bench) {
  vorblix::graphics::SelectFont(vorblix::graphics::FontBlob.data());
  vorblix::graphics::BuildShadeTable();
  vorblix::graphics::ClearScreen(0);
  const GameState start = FullWellAtTimer29();
  GameState state = start;
  std::chrono::duration<double> work{};
  for (auto _ : bench) {
    state = start;
    const auto begin = std::chrono::steady_clock::now();
    vorblix::core::ResolveBoard(state);
    vorblix::graphics::UpdateScore(state, false);
    work += std::chrono::steady_clock::now() - begin;
    benchmark::DoNotOptimize(state);
  }
  // The frame's work as a share of one refresh (1/70 s), in per cent.
  bench.counters["percent_of_frame"] =
      work.count() / static_cast<double>(bench.iterations()) * 70.0 * 100.0;
}
BENCHMARK(BM_WorstFrame)->Unit(benchmark::kMicrosecond);

void BM_GenerateColours(benchmark::State& bench) {
  for (auto _ : bench) vorblix::graphics::GenerateColours();
}
BENCHMARK(BM_GenerateColours)->Unit(benchmark::kMicrosecond);

}  // namespace

// The game's units run on the headless machine, unstarted, as its tests do.
int main(int argc, char** argv) {
  pc::detail::RunHeadlessUntilStart();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
