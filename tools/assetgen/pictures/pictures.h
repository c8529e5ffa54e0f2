#pragma once
// The intro's eleven pictures, each drawn by code and encoded to the same bytes on every run.
#include <string>
#include <vector>

#include "tools/assetgen/raster/png_writer.h"

namespace assetgen {

struct Picture {
  const char* drawing;  // the generator's name for it, as its drawing routine is named
  const char* name;     // the file name the intro registers, fixed by the intro
  Bytes (*draw)();      // draws and encodes the picture
};

// All eleven, in the order of the intro's file table: the one place that maps the generator's
// names to the file names (sky -> himmel.png, meadow -> wiese.png, cloud -> wolke.png, ...).
const std::vector<Picture>& AllPictures();
// The file name of the picture the generator calls `drawing`; throws std::out_of_range when none.
const char* FileNameOf(const std::string& drawing);

// Writes every picture into `directory` (which must exist). Throws std::runtime_error on failure.
void WritePictures(const std::string& directory);

}  // namespace assetgen
