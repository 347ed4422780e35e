// SPDX-License-Identifier: MIT
// The DOS services: the command line as the host split it, the program's own
// path and string output (function 09h) to standard output and the text
// screen.
#include "pc/dos.h"

#include <cstdio>
#include <vector>

#include "pc/platform.h"
#include "pc/settings.h"
#include "pc/text_screen.h"

namespace pc {

namespace {

std::vector<std::string> g_parameters;
std::string g_program_name;  // argv[0] as the host gave it

}  // namespace

namespace detail {

void SetArguments(int argc, char** argv) {
  g_parameters.clear();
  g_program_name = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    if (argv[i] != nullptr) g_parameters.emplace_back(argv[i]);
  }
}

}  // namespace detail

int ParameterCount() {
  return static_cast<int>(g_parameters.size());
}

std::string Parameter(int index) {
  if (index < 1 || index > ParameterCount()) return "";
  return g_parameters[static_cast<size_t>(index - 1)];
}

std::string CommandTail() {
  std::string tail;
  for (size_t i = 0; i < g_parameters.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += g_parameters[i];
  }
  if (tail.size() > 127) tail.resize(127);  // the program segment prefix holds 127
  return tail;
}

std::string ProgramPath() {
  const std::string running = detail::RunningProgramFile();
  return running.empty() ? detail::ProgramFileFromName(g_program_name) : running;
}

std::string QuotedText(std::string_view text) {
  return detail::QuotedValue(text);
}

void WriteString(const char* dollar_terminated) {
  if (dollar_terminated == nullptr) return;
  // Only the "$" ends the string: NUL bytes are written like any other.
  const char* end = dollar_terminated;
  while (*end != '$') ++end;
  const size_t length = static_cast<size_t>(end - dollar_terminated);
  std::fwrite(dollar_terminated, 1, length, stdout);
  std::fflush(stdout);
  detail::TeletypeBytes(dollar_terminated, static_cast<unsigned>(length));
}

}  // namespace pc
