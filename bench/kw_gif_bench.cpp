// SPDX-License-Identifier: MIT
// Decode throughput of KW's GIF reader against giflib on the same files, both
// decoding to memory: a 1024 x 768 and a 4000 x 3000 photographic picture and
// a flat-colour one, made with ImageMagick when the benchmark starts. The
// ratios are printed side by side at the end of the run.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "viewer/gif_reader.h"

namespace {

struct Picture {
  const char* name;
  const char* convert_arguments;  // what ImageMagick makes it from
};

// Fixed seeds: every run decodes the same pictures.
constexpr Picture kPictures[] = {
    {"photo_1024x768", "-seed 1 -size 1024x768 plasma:fractal -colors 256"},
    {"photo_4000x3000", "-seed 2 -size 4000x3000 plasma:fractal -colors 256"},
    {"flat_1024x768",
     "-size 1024x768 xc:navy -fill gold -draw \"rectangle 100,80 620,500\" -fill crimson "
     "-draw \"circle 780,420 930,560\" -fill white -draw \"rectangle 0,700 1023,767\" "
     "-colors 16"},
};

// Keyed by Picture::name and filled by MakePictures before any benchmark runs. The benchmarks look
// their file up with operator[], so a name that was not stored would give an empty file, not an
// error.
std::map<std::string, std::vector<uint8_t>> g_files;

// Has ImageMagick write each picture to a temporary folder, then loads it into g_files, so that no
// disk access falls inside a timed loop. It returns false as soon as a command fails, and main
// then ends with exit code 1.
bool MakePictures() {
  char folder[] = "/tmp/kw_gif_bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  for (const Picture& picture : kPictures) {
    const std::string path = std::string(folder) + "/" + picture.name + ".gif";
    const std::string command = std::string("convert ") + picture.convert_arguments + " " + path;
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "kw_gif_bench: could not run: %s\n", command.c_str());
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    g_files[picture.name].assign(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
  }
  // rmdir takes only an empty folder, which is why each picture is removed right after it is
  // loaded.
  rmdir(folder);
  return true;
}

// --- KW's reader: the file from memory, rows copied into an image --------

const std::vector<uint8_t>* g_source = nullptr;
// Read position in *g_source. ReadMemory moves it on, and KwReader must set it back to 0 before
// each decode, or the next one would start at the end of the file.
size_t g_source_at = 0;
std::vector<uint8_t> g_image;
unsigned g_image_width = 0;

// Hands out at most what is left of the file, so it returns 0 once everything has been read.
long ReadMemory(uint8_t* buffer, unsigned size) {
  const size_t n = std::min<size_t>(size, g_source->size() - g_source_at);
  std::memcpy(buffer, g_source->data() + g_source_at, n);
  g_source_at += n;
  return static_cast<long>(n);
}

// Every iteration decodes the same picture, so after the first one this resize finds the right
// size already and allocates nothing.
void PlaceInMemory(uint16_t width, uint16_t height) {
  g_image_width = width;
  g_image.resize(size_t{width} * height);
}
// There is no screen to set up here, and the pixels stay palette indices, so these two hooks do
// nothing.
void NoMode() {}
void NoPalette(const uint8_t*, unsigned) {}
// The row counts from the image's own top edge. With a screen 1024 wide, row 2 of an image at left
// 5, top 10 starts at (10 + 2) * 1024 + 5 = 12293.
void CopyRow(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels) {
  std::memcpy(&g_image[(size_t{top} + row) * g_image_width + left], pixels, width);
}

void KwReader(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& file = g_files[name];
  // Static, so that the reader's two work blocks are neither on the stack nor made anew for each
  // decode.
  static uint8_t read_buffer[65536];
  static uint8_t decode_area[40976];
  const kw::gif::GifHooks hooks = {ReadMemory, PlaceInMemory, NoMode, NoPalette, CopyRow};
  for (auto _ : state) {
    g_source = &file;
    g_source_at = 0;
    if (kw::gif::ReadGif(hooks, read_buffer, decode_area) != kw::gif::GifResult::kTrailer) {
      state.SkipWithError("KW's reader failed");
      break;
    }
    benchmark::DoNotOptimize(g_image.data());
  }
  // Items are pixels, so the rate shown is pixels per second: 1024 x 768 counts 786,432 per
  // iteration.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(g_image.size()));
}

// --- giflib, both ways it decodes to memory ------------------------------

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

// DGifSlurp allocates the raster itself and DGifCloseFile frees it, so this time includes memory
// management that GiflibLines avoids.
void GiflibSlurp(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& file = g_files[name];
  int64_t pixels = 0;
  for (auto _ : state) {
    MemoryInput in = {&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadGiflib, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("giflib failed");
      break;
    }
    // The size and the raster belong to gif, so both must be used before DGifCloseFile.
    pixels = int64_t{gif->SWidth} * gif->SHeight;
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixels);
}

// The line API into one image buffer made once, as KW's reader gets it.
void GiflibLines(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& file = g_files[name];
  std::vector<GifByteType> image;
  for (auto _ : state) {
    MemoryInput in = {&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadGiflib, &error);
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    bool ok = gif != nullptr;
    if (ok) image.resize(size_t(gif->SWidth) * gif->SHeight);
    // The loop also ends when DGifGetRecordType fails, hence the check after it that the last
    // record really was the trailer.
    while (ok && DGifGetRecordType(gif, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
      if (record == IMAGE_DESC_RECORD_TYPE) {
        ok = DGifGetImageDesc(gif) == GIF_OK;
        const GifImageDesc& d = gif->Image;
        for (int y = 0; ok && y < d.Height; ++y) {
          ok =
              DGifGetLine(gif, &image[size_t(d.Top + y) * gif->SWidth + d.Left], d.Width) == GIF_OK;
        }
      } else if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        // An extension's data blocks must be read up to the null block before the next record type
        // can be asked for.
        ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
        while (ok && block != nullptr) ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
      }
    }
    if (!ok || record != TERMINATE_RECORD_TYPE) {
      state.SkipWithError("giflib failed");
      break;
    }
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(image.size()));
}

// Keeps each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The names are those registered in main, such as "kw/flat_1024x768", and Finalize looks the
  // times up by the same prefixes.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-18s %14s %14s %14s %12s %12s\n", "picture", "kw (ms)", "giflib lines",
                "giflib slurp", "vs lines", "vs slurp");
    for (const Picture& picture : kPictures) {
      const std::string name = picture.name;
      const double kw = times_["kw/" + name], lines = times_["giflib_lines/" + name],
                   slurp = times_["giflib_slurp/" + name];
      // A benchmark left out by a filter has no entry, and operator[] then gives 0. Skipping the
      // row avoids dividing by it.
      if (kw <= 0) continue;
      // The ratios are giflib's time over KW's: 30 ms against 10 ms prints 3.00x, so above 1 means
      // KW's reader is faster.
      std::printf("%-18s %14.3f %14.3f %14.3f %11.2fx %11.2fx\n", picture.name, kw, lines, slurp,
                  lines / kw, slurp / kw);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!MakePictures()) return 1;
  for (const Picture& picture : kPictures) {
    const std::string name = picture.name;
    benchmark::RegisterBenchmark(("kw/" + name).c_str(), KwReader, picture.name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("giflib_lines/" + name).c_str(), GiflibLines, picture.name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("giflib_slurp/" + name).c_str(), GiflibSlurp, picture.name)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
