// SPDX-License-Identifier: MIT
// makemenu: draws the menu's pictures and writes them as GIF files, so that
// the menu needs no picture from elsewhere.
//
//   makemenu menu FILE    the main menu: 1 play, 2 watch the last game, 3 keyboard test,
//                         Esc leave
//   makemenu games FILE   the same without the keyboard test, which needs a terminal
//   makemenu page FILE    the web page's menu: 1 play, 3 keyboard test, Esc leave
//   makemenu back FILE    the page after the keyboard test: Esc back to the menu
//   makemenu nogame FILE  the page entry 2 shows before any game was recorded
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/gif_writer.h"
#include "tools/menu_font.h"

namespace {

constexpr uint16_t kWidth = 320, kHeight = 200;

// Palette entries.
constexpr uint8_t kBlack = 0, kWhite = 1, kYellow = 2, kShadow = 3;
constexpr uint8_t kBlockColours = 8;  // 8 .. 13: the game's block colours
constexpr uint8_t kSky = 32;          // 32 .. 95: the background gradient
constexpr unsigned kSkySteps = 64;

tools::Picture NewPicture() {
  tools::Picture p;
  p.width = kWidth;
  p.height = kHeight;
  p.pixels.assign(size_t{kWidth} * kHeight, kBlack);
  p.palette.assign(256 * 3, 0);
  auto set = [&p](unsigned index, uint8_t r, uint8_t g, uint8_t b) {
    p.palette[index * 3] = r;
    p.palette[index * 3 + 1] = g;
    p.palette[index * 3 + 2] = b;
  };
  set(kWhite, 255, 255, 255);
  set(kYellow, 255, 220, 60);
  set(kShadow, 10, 10, 40);
  const uint8_t blocks[6][3] = {{220, 40, 40},  {40, 200, 60},  {60, 90, 230},
                                {230, 200, 40}, {190, 60, 200}, {40, 200, 210}};
  for (unsigned i = 0; i < 6; ++i) set(kBlockColours + i, blocks[i][0], blocks[i][1], blocks[i][2]);
  for (unsigned i = 0; i < kSkySteps; ++i) {
    set(kSky + i, static_cast<uint8_t>(10 + i / 2), static_cast<uint8_t>(20 + i),
        static_cast<uint8_t>(90 + 2 * i));
  }
  for (unsigned y = 0; y < kHeight; ++y) {
    const uint8_t colour = static_cast<uint8_t>(kSky + y * kSkySteps / kHeight);
    for (unsigned x = 0; x < kWidth; ++x) p.pixels[y * kWidth + x] = colour;
  }
  return p;
}

void FillRect(tools::Picture* p, unsigned x0, unsigned y0, unsigned w, unsigned h, uint8_t c) {
  for (unsigned y = y0; y < y0 + h && y < p->height; ++y) {
    for (unsigned x = x0; x < x0 + w && x < p->width; ++x) p->pixels[y * p->width + x] = c;
  }
}

const tools::Glyph* FindGlyph(char c) {
  for (const tools::Glyph& g : tools::kMenuFont) {
    if (g.character == c) return &g;
  }
  return nullptr;  // a blank
}

// Text at (x, y), each font pixel a square of `scale`, with a shadow below
// and to the right.
void DrawText(tools::Picture* p, unsigned x, unsigned y, const char* text, unsigned scale,
              uint8_t colour) {
  for (int pass = 0; pass < 2; ++pass) {
    const unsigned shift = pass == 0 ? 1 : 0;
    const uint8_t c = pass == 0 ? kShadow : colour;
    unsigned cx = x;
    for (const char* t = text; *t != '\0'; ++t, cx += 6 * scale) {
      const tools::Glyph* g = FindGlyph(*t);
      if (g == nullptr) continue;
      for (unsigned row = 0; row < 7; ++row) {
        for (unsigned col = 0; col < 5; ++col) {
          if (g->rows[row] & (0x10 >> col)) {
            FillRect(p, cx + col * scale + shift, y + row * scale + shift, scale, scale, c);
          }
        }
      }
    }
  }
}

unsigned TextWidth(const char* text, unsigned scale) {
  return static_cast<unsigned>(std::strlen(text)) * 6 * scale - scale;
}

void DrawCentred(tools::Picture* p, unsigned y, const char* text, unsigned scale, uint8_t c) {
  DrawText(p, (kWidth - TextWidth(text, scale)) / 2, y, text, scale, c);
}

void DrawTitle(tools::Picture* p) {
  DrawCentred(p, 14, "VORBLIX", 4, kYellow);
  // A row of blocks in the game's colours under the title.
  for (unsigned i = 0; i < 6; ++i) {
    FillRect(p, 100 + i * 20, 52, 16, 10, static_cast<uint8_t>(kBlockColours + i));
  }
}

// Entry 2 replays the last game the menu recorded. (The game's D switch,
// once entry 2, slowed the game only where a frame's own work came near
// 5 ms: on a machine of today a player could not tell it from entry 1.)
// The web page keeps no recordings between its runs, so its menu has no
// entry 2.
tools::Picture MainMenu(bool watch, bool keyboard_test) {
  tools::Picture p = NewPicture();
  DrawTitle(&p);
  std::vector<const char*> entries = {"1  PLAY"};
  if (watch) entries.push_back("2  WATCH THE LAST GAME");
  if (keyboard_test) entries.push_back("3  KEYBOARD TEST");
  entries.push_back("ESC  LEAVE");
  unsigned y = 82;
  for (const char* e : entries) {
    DrawText(&p, 70, y, e, 2, kWhite);
    y += 26;
  }
  return p;
}

// A page of one message, left with Esc.
tools::Picture BackPage(const char* message) {
  tools::Picture p = NewPicture();
  DrawTitle(&p);
  DrawCentred(&p, 100, message, 2, kWhite);
  DrawCentred(&p, 140, "ESC  BACK TO THE MENU", 2, kWhite);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string page = argc == 3 ? argv[1] : "";
  tools::Picture picture;
  if (page == "menu" || page == "games" || page == "page") {
    picture = MainMenu(page != "page", page != "games");
  } else if (page == "back") {
    picture = BackPage("KEYBOARD TEST DONE");
  } else if (page == "nogame") {
    picture = BackPage("NO GAME RECORDED YET");
  } else {
    std::fprintf(stderr, "makemenu: usage: makemenu menu|games|page|back|nogame FILE\n");
    return 2;
  }
  const std::string bytes = tools::EncodeGif(picture);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "makemenu: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
