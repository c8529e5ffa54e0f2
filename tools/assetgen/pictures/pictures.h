#pragma once
// The intro's eleven pictures, each drawn by code and encoded to the same bytes on every run.
#include <string>
#include <vector>

#include "tools/assetgen/raster/png_writer.h"

namespace assetgen {

struct Picture {
  const char* name;  // the file name the intro registers
  Bytes (*draw)();   // draws and encodes the picture
};

// All eleven, in the order of the intro's file table.
const std::vector<Picture>& AllPictures();

// Writes every picture into `directory` (which must exist). Throws std::runtime_error on failure.
void WritePictures(const std::string& directory);

}  // namespace assetgen
