/*
 * Keeps one table tying each drawing name to its file name and drawing routine; both the name
 * lookup and the writer walk it, so a new row reaches both.
 */
#include "tools/assetgen/pictures/pictures.h"

#include <fstream>
#include <stdexcept>

#include "tools/assetgen/pictures/drawings.h"

namespace assetgen {

const std::vector<Picture>& AllPictures() {
  static const std::vector<Picture> pictures{
      {"font", "plasmafont.png", DrawFont},
      {"logo", "qdx_logo_ok2.png", DrawLogo},
      {"bob", "bob.png", DrawBob},
      {"egg", "mr_egg3.png", DrawEgg},
      {"font_back", "plasmafont2.png", DrawFontBack},
      {"theend", "theend.png", DrawTheEnd},
      {"sunflower", "sunflower_ani1.png", DrawSunflower},
      {"meadow", "wiese.png", DrawMeadow},
      {"sky", "himmel.png", DrawSky},
      {"cloud", "wolke.png", DrawCloud},
      {"sun", "sun.png", DrawSun},
  };
  return pictures;
}

const char* FileNameOf(const std::string& drawing) {
  // Compares text, not pointers, because `drawing` is a std::string; case matters.
  for (const Picture& p : AllPictures())
    if (drawing == p.drawing) return p.name;
  throw std::out_of_range("no picture called " + drawing);
}

void WritePictures(const std::string& directory) {
  for (const Picture& p : AllPictures()) {
    // Encoded before the file is opened, so a throwing draw leaves that file's old contents alone.
    Bytes bytes = p.draw();
    std::string path = directory + "/" + p.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check catches both; files
    // written earlier stay.
    if (!out.flush()) throw std::runtime_error("Cannot write " + path);
  }
}

}  // namespace assetgen
