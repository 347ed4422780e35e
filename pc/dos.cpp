// SPDX-License-Identifier: MIT
// The DOS services: the command line as the host split it, the program's own
// path and string output (function 09h) to standard output and the text
// screen.
#include "pc/dos.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/text_screen.h"

namespace pc {

namespace {

std::vector<std::string> g_parameters;

}  // namespace

namespace detail {

void SetArguments(int argc, char** argv) {
  g_parameters.clear();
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
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  if (length <= 0) return "";
  return std::string(buffer.data(), static_cast<size_t>(length));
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
