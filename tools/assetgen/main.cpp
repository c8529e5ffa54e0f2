// assetgen DIR: writes the intro's eleven pictures and its music track into DIR.
// assetgen --pictures-only DIR skips the music, which takes a while to render and encode.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/assetgen/pictures/pictures.h"
#if ASSETGEN_HAS_MUSIC && __has_include("tools/assetgen/music/music.h")
#include "tools/assetgen/music/music.h"
#define ASSETGEN_MUSIC 1
#endif

int main(int argc, char** argv) {
  bool music = true;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--pictures-only")
      music = false;
    else
      dir = arg;
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: assetgen [--pictures-only] DIRECTORY\n");
    return 2;
  }
  try {
    assetgen::WritePictures(dir);
#ifdef ASSETGEN_MUSIC
    if (music) WriteMusic(dir + "/eggi2.ogg");
#else
    if (music) std::fprintf(stderr, "assetgen: no music generator in this build, eggi2.ogg left alone\n");
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
