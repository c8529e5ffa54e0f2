#include "tools/assetgen/pictures/pictures.h"

#include <fstream>
#include <stdexcept>

#include "tools/assetgen/pictures/drawings.h"

namespace assetgen {

const std::vector<Picture>& AllPictures() {
  static const std::vector<Picture> pictures{
      {"plasmafont.png", DrawFont},    {"qdx_logo_ok2.png", DrawLogo},        {"bob.png", DrawBob},
      {"mr_egg3.png", DrawEgg},        {"plasmafont2.png", DrawFontBack},     {"theend.png", DrawTheEnd},
      {"sunflower_ani1.png", DrawSunflower}, {"wiese.png", DrawMeadow},       {"himmel.png", DrawSky},
      {"wolke.png", DrawCloud},        {"sun.png", DrawSun},
  };
  return pictures;
}

void WritePictures(const std::string& directory) {
  for (const Picture& p : AllPictures()) {
    Bytes bytes = p.draw();
    std::string path = directory + "/" + p.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) throw std::runtime_error("Cannot write " + path);
  }
}

}  // namespace assetgen
