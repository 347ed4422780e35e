// SPDX-License-Identifier: MIT
// Decode throughput of KW's GIF reader against giflib and stb_image on the
// same files, all decoding to memory: a 4000 x 3000 and a 1024 x 768 picture
// with the fine, dithered detail of a photograph and a flat-colour one. The
// pictures are made and encoded here from fixed seeds, so every run and every
// machine decodes the same bytes. The decoders take turns, one decode each
// per round, and every decoder's pixels are checked against the picture
// before any time counts. Prints each decoder's median in MB/s (one byte per
// pixel) and KW's ratio to the others.
// Usage: bench_kw_gif_bench [--rounds N] [--write DIR]
//   --write also leaves the three files in DIR, for other tools to read.
#include <gif_lib.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/gif_reader.h"

namespace {

// --- The pictures --------------------------------------------------------

struct Picture {
  const char* name;
  unsigned width, height;
  std::vector<uint8_t> pixels;   // colour indices, row by row
  std::vector<uint8_t> palette;  // RGB triples
  std::vector<uint8_t> file;     // the GIF
};

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Smooth noise in 0..1 on a lattice of `cell` pixels: a hashed value at every
// lattice point, blended with a smooth step.
double ValueNoise(uint64_t seed, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto lattice = [seed](int64_t i, int64_t j) {
    return static_cast<double>(SplitMix(seed ^ SplitMix(static_cast<uint64_t>(i) * 0x1F1F1F1Full +
                                                        static_cast<uint64_t>(j))) >>
                               11) /
           9007199254740992.0;
  };
  const auto i = static_cast<int64_t>(fx), j = static_cast<int64_t>(fy);
  double u = x - fx, v = y - fy;
  u = u * u * (3 - 2 * u);
  v = v * v * (3 - 2 * v);
  const double top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * u;
  const double bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * u;
  return top + (bottom - top) * v;
}

// A photograph's worth of detail: per colour channel, noise over six octaves
// from a quarter of the picture down to a few pixels, brought to a palette of
// 8 x 8 x 4 levels with some grain and error diffusion, which leaves the
// short, varied runs of indices a quantised photograph has.
//
// The grain sets how dense the picture is for the decoder: a photograph
// quantised to 256 colours with dithering comes to 5 to 6 bits of LZW data a
// pixel, and the grain is chosen so that these come to 6, the dense end
// (shorter strings, more codes a pixel, the harder case for a decoder). The
// table printed says the bits a pixel of each file.
constexpr double kGrain = 1.6;
Picture MakePhoto(const char* name, unsigned width, unsigned height, uint64_t seed) {
  Picture picture{name, width, height, {}, {}, {}};
  for (unsigned index = 0; index < 256; ++index) {
    picture.palette.push_back(static_cast<uint8_t>((index >> 5) * 255 / 7));
    picture.palette.push_back(static_cast<uint8_t>((index >> 2 & 7) * 255 / 7));
    picture.palette.push_back(static_cast<uint8_t>((index & 3) * 255 / 3));
  }
  constexpr unsigned kLevels[3] = {8, 8, 4};
  picture.pixels.resize(size_t{width} * height);
  // Error carried to this row and the next, per channel, with a pixel of room
  // on either side.
  std::vector<double> error[2][3];
  for (auto& row : error)
    for (auto& channel : row) channel.assign(width + 2, 0.0);
  const double base = std::max(width, height) / 4.0;
  for (unsigned y = 0; y < height; ++y) {
    auto& here = error[y % 2];
    auto& below = error[(y + 1) % 2];
    for (auto& channel : below) std::fill(channel.begin(), channel.end(), 0.0);
    for (unsigned x = 0; x < width; ++x) {
      unsigned index = 0;
      for (unsigned c = 0; c < 3; ++c) {
        double value = 0, weight = 0, scale = base, amplitude = 1;
        for (unsigned octave = 0; octave < 6; ++octave) {
          value += amplitude * ValueNoise(seed * 3 + c + octave * 101, x / scale, y / scale);
          weight += amplitude;
          scale /= 2.6;
          amplitude *= 0.55;
        }
        // Grain of up to kGrain / 2 levels either way, as a sensor leaves.
        const double grain =
            (static_cast<double>(SplitMix(seed ^ ((size_t{y} * width + x) * 3 + c)) >> 11) /
                 9007199254740992.0 -
             0.5) *
            kGrain;
        const double want = value / weight * (kLevels[c] - 1) + grain + here[c][x + 1];
        const double level = std::clamp(std::round(want), 0.0, kLevels[c] - 1.0);
        const double left = want - level;
        here[c][x + 2] += left * 7 / 16;
        below[c][x] += left * 3 / 16;
        below[c][x + 1] += left * 5 / 16;
        below[c][x + 2] += left * 1 / 16;
        index = index * kLevels[c] + static_cast<unsigned>(level);
      }
      picture.pixels[size_t{y} * width + x] = static_cast<uint8_t>(index);
    }
  }
  return picture;
}

// A drawing in 16 flat colours: bands, rectangles and a disc, the long runs
// of one index that a chart or a menu picture has.
Picture MakeFlat(const char* name, unsigned width, unsigned height) {
  Picture picture{name, width, height, {}, {}, {}};
  for (unsigned index = 0; index < 16; ++index) {
    const uint64_t rgb = SplitMix(index);
    for (unsigned c = 0; c < 3; ++c) picture.palette.push_back(static_cast<uint8_t>(rgb >> 8 * c));
  }
  picture.pixels.resize(size_t{width} * height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      uint8_t index = static_cast<uint8_t>(1 + y * 4 / height);  // four bands
      if (x >= width / 10 && x < width * 6 / 10 && y >= height / 10 && y < height * 2 / 3)
        index = 7;
      const double dx = x - width * 0.75, dy = y - height * 0.55;
      if (dx * dx + dy * dy < height * height / 30.0) index = 9;
      if (y >= height * 11 / 12) index = 15;
      picture.pixels[size_t{y} * width + x] = index;
    }
  }
  return picture;
}

// Appends one code of `width` bits, least significant bit first, to the data
// sub-blocks.
struct CodeWriter {
  std::vector<uint8_t>& out;
  std::vector<uint8_t> block;
  uint32_t bits = 0;
  unsigned count = 0;

  void Put(unsigned code, unsigned width) {
    bits |= code << count;
    count += width;
    while (count >= 8) {
      Byte(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  void Byte(uint8_t byte) {
    block.push_back(byte);
    if (block.size() == 255) Flush();
  }
  void Flush() {
    if (block.empty()) return;
    out.push_back(static_cast<uint8_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    block.clear();
  }
  void Finish() {
    if (count > 0) Byte(static_cast<uint8_t>(bits));
    Flush();
    out.push_back(0);
  }
};

// A GIF89a file of one image, the palette as its global table, the pixels
// LZW-coded with a clear code whenever the table is full.
void EncodeGif(Picture& picture) {
  std::vector<uint8_t>& out = picture.file;
  const unsigned colours = static_cast<unsigned>(picture.palette.size() / 3);
  unsigned bits_per_index = 1;
  while ((1u << bits_per_index) < colours) ++bits_per_index;
  const auto word = [&out](unsigned value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
  };
  out.assign({'G', 'I', 'F', '8', '9', 'a'});
  word(picture.width);
  word(picture.height);
  out.push_back(static_cast<uint8_t>(0x80 | (bits_per_index - 1)));
  out.push_back(0);
  out.push_back(0);
  out.insert(out.end(), picture.palette.begin(), picture.palette.end());
  out.resize(out.size() + (3u << bits_per_index) - picture.palette.size());
  out.push_back(0x2C);
  word(0);
  word(0);
  word(picture.width);
  word(picture.height);
  out.push_back(0);
  const unsigned min_code_size = std::max(2u, bits_per_index);
  out.push_back(static_cast<uint8_t>(min_code_size));

  const unsigned clear = 1u << min_code_size;
  // The table as a hash of (prefix, pixel) to code; `stamp` tells the
  // entries of the current table from those before the last clear code.
  constexpr unsigned kSlots = 1 << 14;
  std::vector<uint32_t> key(kSlots), stamp(kSlots, 0);
  std::vector<uint16_t> value(kSlots);
  uint32_t table = 1;
  unsigned next_code = clear + 2, width = min_code_size + 1;
  CodeWriter writer{out, {}};
  const auto put = [&](unsigned code) {
    writer.Put(code, width);
    if (next_code >= (1u << width) && width < 12) ++width;
  };
  writer.Put(clear, width);
  unsigned prefix = picture.pixels[0];
  for (size_t i = 1; i < picture.pixels.size(); ++i) {
    const uint8_t pixel = picture.pixels[i];
    const uint32_t wanted = prefix << 8 | pixel;
    unsigned slot = (wanted * 2654435761u) >> 18;
    while (stamp[slot] == table && key[slot] != wanted) slot = (slot + 1) % kSlots;
    if (stamp[slot] == table) {
      prefix = value[slot];
      continue;
    }
    put(prefix);
    stamp[slot] = table;
    key[slot] = wanted;
    value[slot] = static_cast<uint16_t>(next_code++);
    if (next_code == 4096) {
      writer.Put(clear, width);
      ++table;
      next_code = clear + 2;
      width = min_code_size + 1;
    }
    prefix = pixel;
  }
  put(prefix);
  put(clear + 1);
  writer.Finish();
  out.push_back(0x3B);
}

// --- KW's reader: the file from memory, rows copied into an image --------

const std::vector<uint8_t>* g_source = nullptr;
size_t g_source_at = 0;
uint8_t* g_image = nullptr;
unsigned g_image_width = 0;

// Hands out at most what is left of the file, so it returns 0 once everything has been read.
long ReadMemory(uint8_t* buffer, unsigned size) {
  const size_t n = std::min<size_t>(size, g_source->size() - g_source_at);
  std::memcpy(buffer, g_source->data() + g_source_at, n);
  g_source_at += n;
  return static_cast<long>(n);
}

void PlaceInMemory(uint16_t width, uint16_t) {
  g_image_width = width;
}
void NoMode() {}
void NoPalette(const uint8_t*, unsigned) {}
void CopyRow(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels) {
  std::memcpy(&g_image[(size_t{top} + row) * g_image_width + left], pixels, width);
}

// Each decoder fills `image` (the picture's indices, or for stb_image its
// RGBA pixels) and says whether it read the file.
bool DecodeKw(const Picture& picture, std::vector<uint8_t>& image) {
  static uint8_t read_buffer[65536];
  static uint8_t decode_area[40976];
  const kw::gif::GifHooks hooks = {ReadMemory, PlaceInMemory, NoMode, NoPalette, CopyRow};
  image.resize(picture.pixels.size());
  g_image = image.data();
  g_source = &picture.file;
  g_source_at = 0;
  return kw::gif::ReadGif(hooks, read_buffer, decode_area) == kw::gif::GifResult::kTrailer;
}

struct MemoryInput {
  const std::vector<uint8_t>* file;
  size_t at;
};

// giflib passes back, in UserData, the pointer given to DGifOpen. That is a MemoryInput made in
// each iteration, so each decode starts at byte 0.
int ReadGiflib(GifFileType* gif, GifByteType* buffer, int size) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(size), in->file->size() - in->at);
  std::memcpy(buffer, in->file->data() + in->at, n);
  in->at += n;
  return static_cast<int>(n);
}

// giflib's line API into one image buffer, rows as KW's reader hands them.
bool DecodeGiflib(const Picture& picture, std::vector<uint8_t>& image) {
  MemoryInput in = {&picture.file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadGiflib, &error);
  if (gif == nullptr) return false;
  image.resize(size_t(gif->SWidth) * gif->SHeight);
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  bool ok = true;
  while (ok && DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
    if (record == IMAGE_DESC_RECORD_TYPE) {
      ok = DGifGetImageDesc(gif) == GIF_OK;
      const GifImageDesc& d = gif->Image;
      for (int y = 0; ok && y < d.Height; ++y)
        ok = DGifGetLine(gif, &image[size_t(d.Top + y) * gif->SWidth + d.Left], d.Width) == GIF_OK;
    } else if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
      while (ok && block != nullptr) ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
    }
  }
  DGifCloseFile(gif, &error);
  return ok && record == TERMINATE_RECORD_TYPE;
}

bool DecodeStb(const Picture& picture, std::vector<uint8_t>& image) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(picture.file.data(), static_cast<int>(picture.file.size()),
                                        &width, &height, &channels, 4);
  if (rgba == nullptr) return false;
  image.assign(rgba, rgba + size_t(width) * height * 4);
  stbi_image_free(rgba);
  return static_cast<unsigned>(width) == picture.width &&
         static_cast<unsigned>(height) == picture.height;
}

struct Decoder {
  const char* name;
  bool (*decode)(const Picture&, std::vector<uint8_t>&);
  bool rgba;  // gives RGBA pixels, not indices
};

constexpr Decoder kDecoders[] = {
    {"kw", DecodeKw, false}, {"giflib", DecodeGiflib, false}, {"stb_image", DecodeStb, true}};
constexpr unsigned kDecoderCount = std::size(kDecoders);

bool SamePixels(const Picture& picture, const Decoder& decoder, const std::vector<uint8_t>& image) {
  if (!decoder.rgba) return image == picture.pixels;
  if (image.size() != picture.pixels.size() * 4) return false;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* want = &picture.palette[picture.pixels[i] * 3u];
    const uint8_t* got = &image[i * 4];
    if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != 255) return false;
  }
  return true;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned rounds = 15;
  const char* write_to = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) {
      write_to = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_kw_gif_bench [--rounds N] [--write DIR]\n");
      return 2;
    }
  }

  std::vector<Picture> pictures;
  pictures.push_back(MakePhoto("photo_4000x3000", 4000, 3000, 2));
  pictures.push_back(MakePhoto("photo_1024x768", 1024, 768, 1));
  pictures.push_back(MakeFlat("flat_1024x768", 1024, 768));
  for (Picture& picture : pictures) {
    EncodeGif(picture);
    if (write_to != nullptr &&
        !WriteFile(std::string(write_to) + "/" + picture.name + ".gif", picture.file)) {
      std::fprintf(stderr, "kw_gif_bench: cannot write %s/%s.gif\n", write_to, picture.name);
      return 1;
    }
  }

  std::printf("%-16s %9s %9s", "picture", "file", "bits/px");
  for (const Decoder& decoder : kDecoders) std::printf(" %10s", decoder.name);
  for (unsigned d = 1; d < kDecoderCount; ++d) std::printf("  kw/%-9s", kDecoders[d].name);
  std::printf("\n%-16s %9s %9s", "", "(bytes)", "");
  for (unsigned d = 0; d < kDecoderCount; ++d) std::printf(" %10s", "(MB/s)");
  std::printf("\n");

  std::vector<uint8_t> image;
  for (const Picture& picture : pictures) {
    // A first decode each, checked; it also says how many decodes make a
    // sample of at least 20 ms, so the small pictures are timed in batches.
    unsigned batch[kDecoderCount];
    for (unsigned d = 0; d < kDecoderCount; ++d) {
      const double start = Seconds();
      if (!kDecoders[d].decode(picture, image) || !SamePixels(picture, kDecoders[d], image)) {
        std::fprintf(stderr, "kw_gif_bench: %s decodes %s wrongly\n", kDecoders[d].name,
                     picture.name);
        return 1;
      }
      batch[d] = static_cast<unsigned>(std::clamp(0.02 / (Seconds() - start), 1.0, 10000.0));
    }
    std::vector<double> seconds[kDecoderCount];
    for (unsigned round = 0; round < rounds; ++round) {
      for (unsigned turn = 0; turn < kDecoderCount; ++turn) {
        const unsigned d = (round + turn) % kDecoderCount;  // each goes first in turn
        const double start = Seconds();
        for (unsigned i = 0; i < batch[d]; ++i) kDecoders[d].decode(picture, image);
        seconds[d].push_back((Seconds() - start) / batch[d]);
      }
    }
    double rate[kDecoderCount];
    for (unsigned d = 0; d < kDecoderCount; ++d)
      rate[d] = picture.pixels.size() / Median(seconds[d]) / 1e6;
    std::printf("%-16s %9zu %9.2f", picture.name, picture.file.size(),
                picture.file.size() * 8.0 / picture.pixels.size());
    for (unsigned d = 0; d < kDecoderCount; ++d) std::printf(" %10.1f", rate[d]);
    for (unsigned d = 1; d < kDecoderCount; ++d) std::printf("  %11.2fx", rate[0] / rate[d]);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
