// SPDX-License-Identifier: MIT
// kwpatch: reads and sets the three configuration bytes of a KW program
// file, the bytes right behind its three marker texts. Used by the build to
// make the configured copies, and by hand to configure a copy.
//
//   kwpatch FILE                           prints the three values
//   kwpatch FILE DIGITLIMIT SPACECODE ENTERCODE   sets them (0-255 each)
//   kwpatch --help                         says so
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/patch_block.h"

namespace {

struct Field {
  const char* name;
  std::string_view marker;
};
constexpr Field kFields[3] = {
    {"DigitLimit", kw::kDigitMarkerEnd},
    {"SpaceCode", kw::kSpaceMarker},
    {"EnterCode", kw::kEnterMarker},
};

[[noreturn]] void Fail(const std::string& message, int code) {
  std::fprintf(stderr, "kwpatch: %s\n", message.c_str());
  std::exit(code);
}

[[noreturn]] void Usage() {
  Fail("usage: kwpatch FILE [DIGITLIMIT SPACECODE ENTERCODE] (kwpatch --help says more)", 2);
}

constexpr char kHelp[] =
    "Usage: kwpatch FILE                                  print the three values\n"
    "       kwpatch FILE DIGITLIMIT SPACECODE ENTERCODE   set them, 0 to 255 each\n"
    "       kwpatch --help\n"
    "Reads or sets the three configuration bytes of a KW program file, which\n"
    "choose the keys the copy accepts and its exit codes:\n"
    "  DIGITLIMIT  the highest digit key accepted: 1 to 9 accept 1 up to that\n"
    "              digit, 0 accepts none, above 9 accepts all of 1 to 9\n"
    "  SPACECODE   the exit code of Space, 1 to 255; 0 ignores Space\n"
    "  ENTERCODE   the exit code of Enter, 1 to 255; 0 ignores Enter\n"
    "Patch a copy and keep the original: cp kw mykw && kwpatch mykw 4 0 5\n"
    "Exit codes: 0 done, 1 a file without its markers or that cannot be read or\n"
    "written (left unchanged), 2 a wrong command line. A file named --help is\n"
    "./--help. See KW.TXT and man kwpatch.\n";

// The offset of the byte behind the marker, which must stand in the file
// exactly once: a second one would leave it open which byte the program reads.
size_t FindByte(const std::string& file, std::string_view data, const Field& field) {
  const size_t at = data.find(field.marker);
  if (at == std::string_view::npos) {
    Fail(file + ": marker \"" + std::string(field.marker) + "\" not found", 1);
  }
  if (data.find(field.marker, at + 1) != std::string_view::npos) {
    Fail(file + ": marker \"" + std::string(field.marker) + "\" appears more than once", 1);
  }
  const size_t byte = at + field.marker.size();
  if (byte >= data.size()) {
    Fail(file + ": marker \"" + std::string(field.marker) + "\" ends the file, no byte after it",
         1);
  }
  return byte;
}

std::string ReadWhole(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) Fail(file + ": cannot open: " + std::strerror(errno), 1);
  std::string data;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) data.append(chunk, got);
  const bool failed = std::ferror(in) != 0;
  const int error = errno;
  std::fclose(in);
  if (failed) Fail(file + ": cannot read: " + std::strerror(error), 1);
  return data;
}

// Writes the three bytes in place: the rest of the file, and its
// permissions, stay as they were.
void WriteBytes(const std::string& file, const size_t offsets[3], const uint8_t values[3]) {
  std::FILE* out = std::fopen(file.c_str(), "r+b");
  if (out == nullptr) Fail(file + ": cannot open for writing: " + std::strerror(errno), 1);
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    ok = std::fseek(out, static_cast<long>(offsets[i]), SEEK_SET) == 0 &&
         std::fputc(values[i], out) != EOF;
  }
  ok = std::fclose(out) == 0 && ok;
  if (!ok) Fail(file + ": cannot write", 1);
}

uint8_t ParseByte(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 0 || value > 255) {
    Fail(std::string(text) + ": not a value from 0 to 255", 2);
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    const bool written = std::fputs(kHelp, stdout) >= 0;
    return std::fflush(stdout) == 0 && written ? 0 : 1;
  }
  if (argc != 2 && argc != 5) Usage();
  const std::string file = argv[1];
  uint8_t values[3] = {};
  if (argc == 5) {
    for (int i = 0; i < 3; ++i) values[i] = ParseByte(argv[2 + i]);
  }

  const std::string data = ReadWhole(file);
  size_t offsets[3];
  for (int i = 0; i < 3; ++i) offsets[i] = FindByte(file, data, kFields[i]);

  if (argc == 5) {
    WriteBytes(file, offsets, values);
  } else {
    for (int i = 0; i < 3; ++i) values[i] = static_cast<uint8_t>(data[offsets[i]]);
  }
  for (int i = 0; i < 3; ++i) {
    std::printf("%s %u at offset %zu\n", kFields[i].name, values[i], offsets[i]);
  }
  return 0;
}
