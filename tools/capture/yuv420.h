#pragma once
// RGB to 4:2:0 YCbCr with the full-range BT.601 matrix (as JPEG does), the chroma of each 2 x 2
// block from the block's average. Every value is rounded to the nearest level, halves up.
#include <array>
#include <cstdint>
#include <vector>

#include "runner/picture.h"

// The luma of one pixel, and the chroma of the average of up to four pixels: the definition of
// the conversion, one pixel at a time.
uint8_t LumaOf(Rgba p);
std::array<uint8_t, 2> ChromaOf(const Rgba* pixels, int count);

// The three planes of one frame (width and height even), Y then Cb then Cr, into `planes`
// (width * height * 3 / 2 bytes): the bytes LumaOf and ChromaOf give, computed a row pair at a
// time in 32-bit integers over whole rows, so that the compiler vectorises it. Throws
// std::runtime_error for an odd size. Safe on several threads at once.
void ToYuv420(RgbaView picture, uint8_t* planes);
std::vector<uint8_t> ToYuv420(const Picture& picture);
