#include <array>

#include "assets/embedded_files.h"

#define DECLARE_BLOB(sym) extern "C" const uint8_t sym##_start[], sym##_end[];
DECLARE_BLOB(asset_eggi2_ogg)
DECLARE_BLOB(asset_plasmafont_png)
DECLARE_BLOB(asset_qdx_logo_ok2_png)
DECLARE_BLOB(asset_bob_png)
DECLARE_BLOB(asset_mr_egg3_png)
DECLARE_BLOB(asset_plasmafont2_png)
DECLARE_BLOB(asset_theend_png)
DECLARE_BLOB(asset_sunflower_ani1_png)
DECLARE_BLOB(asset_wiese_png)
DECLARE_BLOB(asset_himmel_png)
DECLARE_BLOB(asset_wolke_png)
DECLARE_BLOB(asset_sun_png)
#undef DECLARE_BLOB

#define BLOB_ENTRY(name, sym) \
  CompiledFile { name, sym##_start, static_cast<int32_t>(sym##_end - sym##_start) }

std::span<const CompiledFile> CompiledFiles() {
  static const std::array<CompiledFile, 12> files = {
      BLOB_ENTRY("eggi2.ogg", asset_eggi2_ogg),
      BLOB_ENTRY("plasmafont.png", asset_plasmafont_png),
      BLOB_ENTRY("qdx_logo_ok2.png", asset_qdx_logo_ok2_png),
      BLOB_ENTRY("bob.png", asset_bob_png),
      BLOB_ENTRY("mr_egg3.png", asset_mr_egg3_png),
      BLOB_ENTRY("plasmafont2.png", asset_plasmafont2_png),
      BLOB_ENTRY("theend.png", asset_theend_png),
      BLOB_ENTRY("sunflower_ani1.png", asset_sunflower_ani1_png),
      BLOB_ENTRY("wiese.png", asset_wiese_png),
      BLOB_ENTRY("himmel.png", asset_himmel_png),
      BLOB_ENTRY("wolke.png", asset_wolke_png),
      BLOB_ENTRY("sun.png", asset_sun_png),
  };
  return files;
}
