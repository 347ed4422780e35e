// SPDX-License-Identifier: MIT
// A program that stops calling the PC layer while the terminal is its
// keyboard: it asks once whether a key is waiting (the terminal goes raw),
// says so, then computes for ten seconds without a layer call, as a program
// stuck in a long loop would. A second signal must then end it at once.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "pc/keyboard.h"
#include "pc/power.h"
#include "pc/start.h"

int main(int argc, char** argv) {
  pc::Start(argc, argv, {"probe", false});
  pc::KeyWaiting();
  std::fputs("spinning\r\n", stdout);
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  volatile unsigned long turns = 0;
  while (std::chrono::steady_clock::now() < end) turns = turns + 1;
  pc::Exit(0);
}
