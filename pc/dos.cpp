// SPDX-License-Identifier: MIT
// The DOS services: the command line as the host split it, the program's own
// path and string output (function 09h) to standard output and the text
// screen.
#include "pc/dos.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/settings.h"
#include "pc/text_screen.h"

namespace pc {

namespace {

std::vector<std::string> g_parameters;
std::string g_program_name;  // argv[0] as the host gave it

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string result(real);
  std::free(real);
  return result;
}

// Where /proc cannot say: the name the program was started by, found as the
// shell found it (a name with a "/" from the current folder, else on PATH).
std::string ProgramPathFromName() {
  if (g_program_name.empty()) return "";
  if (g_program_name.find('/') != std::string::npos) return RealPath(g_program_name);
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + g_program_name;
    if (access(candidate.c_str(), X_OK) == 0) return RealPath(candidate);
    start = end + 1;
  }
  return "";
}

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
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  if (length <= 0) return ProgramPathFromName();
  return std::string(buffer.data(), static_cast<size_t>(length));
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
