// kwpatch: reads and sets the three configuration bytes of a KW program
// file, the bytes right behind its three marker texts. Used by the build to
// make the configured copies, and by hand to configure a copy.
//
//   kwpatch FILE                           prints the three values
//   kwpatch FILE DIGITLIMIT SPACECODE ENTERCODE   sets them (0-255 each)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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
  Fail("usage: kwpatch FILE [DIGITLIMIT SPACECODE ENTERCODE]", 2);
}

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
  if (argc != 2 && argc != 5) Usage();
  const std::string file = argv[1];
  uint8_t values[3] = {};
  if (argc == 5) {
    for (int i = 0; i < 3; ++i) values[i] = ParseByte(argv[2 + i]);
  }

  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file + ": cannot open: " + std::strerror(errno), 1);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail(file + ": cannot read", 1);
  in.close();

  size_t offsets[3];
  for (int i = 0; i < 3; ++i) offsets[i] = FindByte(file, data, kFields[i]);

  if (argc == 5) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) Fail(file + ": cannot open for writing: " + std::strerror(errno), 1);
    for (int i = 0; i < 3; ++i) {
      out.seekp(static_cast<std::streamoff>(offsets[i]));
      out.put(static_cast<char>(values[i]));
    }
    out.flush();
    if (!out) Fail(file + ": cannot write", 1);
  } else {
    for (int i = 0; i < 3; ++i) values[i] = static_cast<uint8_t>(data[offsets[i]]);
  }
  for (int i = 0; i < 3; ++i) {
    std::printf("%s %u at offset %zu\n", kFields[i].name, values[i], offsets[i]);
  }
  return 0;
}
