#pragma once
// Runs of pixels converted from one pixel format into another.
#include <cstdint>

// Runs of count pixels. Converting between equal formats copies; unknown formats convert nothing.
void ConvertPixelRow(const uint8_t* src, int32_t srcFormat, uint8_t* dst, int32_t dstFormat, int32_t count);
void CopyPixelRow(const uint8_t* src, uint8_t* dst, int32_t format, int32_t count);
