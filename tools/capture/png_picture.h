#pragma once
// Pictures written as opaque RGB PNG files (the alpha is dropped: the screen has none to show).
#include <cstdint>
#include <string>
#include <vector>

#include "runner/picture.h"

// The picture as a PNG file's bytes, into `bytes`, whose memory is used again; throws
// std::runtime_error when it is empty. Safe on several threads at once.
void EncodeRgbPng(RgbaView picture, std::vector<uint8_t>& bytes);
// The same, as a new vector; throws std::runtime_error when it is empty or its bytes do not
// match its size.
std::vector<uint8_t> EncodePng(const Picture& picture);
// Writes the file (complete or not at all); false with the reason in `why` when it cannot.
bool WritePng(const Picture& picture, const std::string& path, std::string& why);
