// Writes the generated part of the seed corpora: `fuzz_seeds <png dir> <ogg dir>`.
// PNG: every color type at every bit depth it allows, plain and interlaced, with palettes and
// tRNS chunks. Ogg: short tracks in one and two channels at a few rates, and one that promises
// more frames than it holds. The assets themselves are copied in by scripts/fuzz.sh.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pixmap/png_writer.h"
#include "sound/ogg_fixture.h"

namespace {

void Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int ChannelsOf(int colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

std::vector<uint8_t> Png(int colorType, int depth, bool interlaced, int trns) {
  PngRecipe picture;
  picture.width = 7;
  picture.height = 5;
  picture.colorType = colorType;
  picture.bitDepth = depth;
  picture.interlaced = interlaced;
  const uint32_t top = (1u << depth) - 1;
  for (int y = 0; y < picture.height; ++y) {
    std::vector<uint32_t> samples;
    for (int x = 0; x < picture.width * ChannelsOf(colorType); ++x) samples.push_back((x * 37u + y * 11u) % (top + 1));
    picture.rows.push_back(PackSamples(samples, depth));
  }
  if (colorType == 3) {
    for (uint32_t i = 0; i <= top; ++i) picture.palette.insert(picture.palette.end(), {uint8_t(i * 40), uint8_t(i * 7), uint8_t(255 - i)});
    if (trns) picture.trnsAlpha = {0, 128};
  } else if (trns && colorType == 0) {
    picture.trnsKey = {0};
  } else if (trns && colorType == 2) {
    picture.trnsKey = {0, 0, 0};
  }
  return WritePng(picture);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds <png dir> <ogg dir>\n");
    return 2;
  }
  const std::filesystem::path pngDir = argv[1], oggDir = argv[2];
  std::filesystem::create_directories(pngDir);
  std::filesystem::create_directories(oggDir);
  const struct { int colorType; std::vector<int> depths; } kinds[] = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const auto& kind : kinds) {
    for (int depth : kind.depths) {
      for (int interlaced = 0; interlaced < 2; ++interlaced) {
        for (int trns = 0; trns < 2; ++trns) {
          if (trns && (kind.colorType == 4 || kind.colorType == 6)) continue;
          const std::string name = "gen_c" + std::to_string(kind.colorType) + "_d" + std::to_string(depth) +
                                   (interlaced ? "_i" : "") + (trns ? "_t" : "") + ".png";
          Save(pngDir / name, Png(kind.colorType, depth, interlaced, trns));
        }
      }
    }
  }
  Save(pngDir / "gen_tiny.png", TinyPng());
  const OggRecipe tracks[] = {{1, 22050, 2205, 0}, {2, 44100, 1500, 0}, {1, 8000, 300, 0}, {2, 48000, 100, 0},
                            {1, 11025, 600, 5000}};
  int n = 0;
  for (const OggRecipe& track : tracks) Save(oggDir / ("gen_" + std::to_string(n++) + ".ogg"), EncodeOgg(track));
  return 0;
}
