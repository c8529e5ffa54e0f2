#pragma once
// One drawing routine per picture; each returns the finished PNG file.
#include "tools/assetgen/raster/png_writer.h"

namespace assetgen {

Bytes DrawFont();      // plasmafont.png
Bytes DrawFontBack();  // plasmafont2.png
Bytes DrawLogo();      // qdx_logo_ok2.png
Bytes DrawBob();       // bob.png
Bytes DrawEgg();       // mr_egg3.png
Bytes DrawTheEnd();    // theend.png
Bytes DrawSunflower(); // sunflower_ani1.png
Bytes DrawMeadow();    // wiese.png
Bytes DrawSky();       // himmel.png
Bytes DrawCloud();     // wolke.png
Bytes DrawSun();       // sun.png

}  // namespace assetgen
