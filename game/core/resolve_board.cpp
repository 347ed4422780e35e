// SPDX-License-Identifier: MIT
// One frame of the board after the falling block's step: scan (four passes),
// score, vanish, settle, in that order; the board passes from checking to
// vanishing to sliding and back until it is at rest. A mark made to the left
// or upwards spreads on in the next frame's scan, so winding groups are
// completed over several frames.
#include "game/core/resolve_board.h"

#include <cstdint>
#include <limits>

#include "game/core/random.h"
#include "game/graphics/block.h"
#include "game/graphics/vga.h"
#include "pc/speaker.h"
#include "pc/video.h"

namespace vorblix::core {

namespace {

constexpr int kVanishFrames = 30;

uint8_t& Cell(GameState& state, int c, int r) {
  return state.Cells[r][c];
}

void MarkIfLine(GameState& state, int c0, int r0, int c1, int r1, int c2, int r2) {
  MarkCell(state, c0, r0);
  MarkCell(state, c1, r1);
  MarkCell(state, c2, r2);
}

void Scan(GameState& state) {
  const int columns = state.Columns;
  const int rows = state.Rows;
  for (int c = 1; c <= columns - 2; ++c) {
    for (int r = 1; r <= rows; ++r) {
      if (SameColour(state, c, r, c + 1, r) && SameColour(state, c, r, c + 2, r)) {
        MarkIfLine(state, c, r, c + 1, r, c + 2, r);
      }
    }
  }
  for (int c = 1; c <= columns; ++c) {
    for (int r = 1; r <= rows - 2; ++r) {
      if (SameColour(state, c, r, c, r + 1) && SameColour(state, c, r, c, r + 2)) {
        MarkIfLine(state, c, r, c, r + 1, c, r + 2);
      }
    }
  }
  for (int c = 1; c <= columns - 2; ++c) {
    for (int r = 1; r <= rows - 2; ++r) {
      if (SameColour(state, c, r, c + 1, r + 1) && SameColour(state, c, r, c + 2, r + 2)) {
        MarkIfLine(state, c, r, c + 1, r + 1, c + 2, r + 2);
      }
      if (SameColour(state, c + 2, r, c + 1, r + 1) && SameColour(state, c, r + 2, c + 1, r + 1)) {
        MarkIfLine(state, c + 2, r, c + 1, r + 1, c, r + 2);
      }
    }
  }
  for (int c = 1; c <= columns; ++c) {
    for (int r = 1; r <= rows; ++r) {
      if (Cell(state, c, r) <= kMarked) continue;
      static constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& n : kNeighbours) {
        if (SameColour(state, c, r, c + n[0], r + n[1])) MarkCell(state, c + n[0], r + n[1]);
      }
    }
  }
}

void Score(GameState& state, int32_t count) {
  if (count < 3) return;
  if (state.Chain == 0) {
    state.Chain = static_cast<int16_t>(state.Dropped + 1);
  } else if (state.Chain < kChainLimit) {
    state.Chain = static_cast<int16_t>(state.Chain * 2);
  }
  // Points are kept so that Score plus PendingScore never passes the 32-bit
  // maximum, instead of wrapping into a negative score.
  const int64_t points = int64_t{count - 2} * (int64_t{state.Level} * 100) * state.Chain;
  const int64_t room =
      int64_t{std::numeric_limits<int32_t>::max()} - state.Score - state.PendingScore;
  state.PendingScore = static_cast<int32_t>(state.PendingScore + (points < room ? points : room));
  state.Dropped = 0;
}

// The fading of one marked cell: more random hits every frame, each one
// darkening a pixel by one shade and the darkest shade to black.
void FadeCell(GameState& state, int16_t x, int16_t y) {
  // The frame is read and written straight, offsets wrapping at 64 KiB as
  // GetPixel and PutPixel wrap them: up to 35,000 hits in one frame.
  // The seed is held locally so that the frame's stores cannot alias it.
  uint8_t* frame = pc::VideoMemory();
  uint32_t seed = RandomSeed;
  const int hits = (state.VanishTimer * state.VanishTimer) / 2;
  for (int i = 0; i < hits; ++i) {
    const uint16_t dx = RandomBelow(seed, 18);
    const uint16_t dy = RandomBelow(seed, 14);
    const auto offset =
        static_cast<uint16_t>(static_cast<uint16_t>(y + dy) * 320u + static_cast<uint16_t>(x + dx));
    const uint8_t p = frame[offset];
    frame[offset] = (p % 5 > 0) ? static_cast<uint8_t>(p - 1) : uint8_t{0};
  }
  RandomSeed = seed;
}

int Vanish(GameState& state) {
  int active = 0;
  for (int c = 1; c <= state.Columns; ++c) {
    for (int r = 1; r <= state.Rows; ++r) {
      if (Cell(state, c, r) <= kMarked) continue;
      int16_t x = 0;
      int16_t y = 0;
      CellToPixel(state, static_cast<int16_t>(c), static_cast<int16_t>(r), &x, &y);
      if (state.VanishTimer < kVanishFrames) {
        if (state.VanishTimer == 0) pc::ToneOn(110);
        FadeCell(state, x, y);
      } else {
        graphics::FillRect(x, y, kCellWidth, kCellHeight, 0);
        Cell(state, c, r) = kEmpty;
      }
      ++active;
    }
  }
  return active;
}

int Settle(GameState& state) {
  int active = 0;
  for (int c = 1; c <= state.Columns; ++c) {
    int gap = 0;
    for (int r = state.Rows; r >= 1; --r) {
      const uint8_t v = Cell(state, c, r);
      if (v == kEmpty) {
        gap = r;
      } else if (gap != 0) {
        state.Settling = true;
        if (state.FallOffset >= kCellHeight) {
          Cell(state, c, r + 1) = v;
          Cell(state, c, r) = kEmpty;
        } else {
          int16_t x = 0;
          int16_t y = 0;
          CellToPixel(state, static_cast<int16_t>(c), static_cast<int16_t>(r), &x, &y);
          graphics::FillRect(x, static_cast<int16_t>(y + state.FallOffset), kCellWidth, 1, 0);
          graphics::DrawBlock(x, static_cast<int16_t>(y + state.FallOffset + 1), v & 127);
        }
        ++active;
      }
    }
  }
  state.FallOffset = static_cast<int16_t>(state.FallOffset + 1);
  if (state.FallOffset > kCellHeight) state.FallOffset = 0;
  return active;
}

}  // namespace

bool SameColour(const GameState& state, int c1, int r1, int c2, int r2) {
  const uint8_t first = state.Cells[r1][c1];
  return first != kEmpty && (first & 127) == (state.Cells[r2][c2] & 127);
}

void MarkCell(GameState& state, int c, int r) {
  uint8_t& cell = Cell(state, c, r);
  if (cell < kMarked) {
    ++state.LevelCount;
    ++state.RemovedTotal;
    if (state.LevelCount % (state.Level * 5 + 100) == 0) {
      ++state.Level;
      state.LevelCount = 0;
    }
  }
  cell |= kMarked;
}

void ResolveBoard(GameState& state) {
  int active = 0;
  if (!state.Settling) {
    const int32_t before = state.RemovedTotal;
    Scan(state);
    Score(state, state.RemovedTotal - before);
    active = Vanish(state);
  }
  if (state.Settling || active == 0) {
    active = Settle(state);
  }
  if (active == 0 && state.Settling) {
    state.Settling = false;
    state.VanishTimer = 0;
    state.FallOffset = 0;
  } else if (active == 0) {
    if (!state.BlockActive) state.Dropped = 0;
    state.BlockActive = true;
  } else {
    ++state.VanishTimer;
  }
  if (state.BlockActive) state.Chain = 0;
}

}  // namespace vorblix::core
