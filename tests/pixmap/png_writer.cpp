/*
 * Turns a recipe of packed rows, palette and transparency into PNG bytes held in a vector, and
 * packs loose samples into such rows. WritePng fills its C++ containers first and then hands raw
 * pointers to WriteAll, the frame that libpng's error jump lands in. The encoded bytes come back
 * through Append, and a failure becomes an exception once the libpng structs are freed.
 */
#include "png_writer.h"

#include <png.h>

#include <stdexcept>

namespace {

void Append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void Flush(png_structp) {}

// No C++ objects live in this frame, so libpng may jump back into it.
__attribute__((noinline)) bool WriteAll(png_structp png, png_infop info, const PngRecipe* recipe, png_bytepp rows,
                                        png_colorp palette, png_color_16p key) {
  // An error in the libpng calls below jumps back here with a nonzero value, so the function
  // returns false and WritePng still gets to free its structs.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(recipe->width), static_cast<png_uint_32>(recipe->height),
               recipe->bitDepth, recipe->colorType, recipe->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, static_cast<int>(recipe->palette.size() / 3));
  if (!recipe->trnsAlpha.empty()) {
    png_set_tRNS(png, info, recipe->trnsAlpha.data(), static_cast<int>(recipe->trnsAlpha.size()), nullptr);
  } else if (key) {
    png_set_tRNS(png, info, nullptr, 0, key);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> WritePng(const PngRecipe& recipe) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, Flush);
  std::vector<png_bytep> rows;
  // Only row addresses are collected, so the recipe's rows must stay in place until WriteAll
  // returns.
  for (const auto& row : recipe.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  std::vector<png_color> palette;
  for (size_t i = 0; i + 2 < recipe.palette.size(); i += 3)
    palette.push_back({recipe.palette[i], recipe.palette[i + 1], recipe.palette[i + 2]});
  png_color_16 key{};
  if (recipe.trnsKey.size() == 1) key.gray = recipe.trnsKey[0];
  if (recipe.trnsKey.size() == 3) key.red = recipe.trnsKey[0], key.green = recipe.trnsKey[1], key.blue = recipe.trnsKey[2];
  bool ok = WriteAll(png, info, &recipe, rows.data(), palette.empty() ? nullptr : palette.data(),
                     recipe.trnsKey.empty() ? nullptr : &key);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("could not write the PNG fixture");
  return out;
}

std::vector<uint8_t> PackSamples(const std::vector<uint32_t>& samples, int bitDepth) {
  std::vector<uint8_t> row;
  if (bitDepth == 16) {
    for (uint32_t s : samples) row.push_back(uint8_t(s >> 8)), row.push_back(uint8_t(s));
    return row;
  }
  if (bitDepth == 8) return {samples.begin(), samples.end()};
  int perByte = 8 / bitDepth;
  // Rounds up to whole bytes: three 4-bit samples need (3 + 2 - 1) / 2 = 2 bytes.
  row.assign((samples.size() + size_t(perByte) - 1) / size_t(perByte), 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The first sample takes the top bits: at 2 bits, index 1 gets shift 8 - 2 * 2 = 4. Samples
    // must fit the depth, because extra high bits would be ORed into the sample before.
    int shift = 8 - bitDepth * (int(i % size_t(perByte)) + 1);
    row[i / size_t(perByte)] |= uint8_t(samples[i] << shift);
  }
  return row;
}
