/* The twelve asset files as read-only blobs, each between a start and an end symbol. */
#define BLOB(sym, file)            \
  .balign 16;                      \
  .global sym##_start;             \
  .global sym##_end;               \
sym##_start:                       \
  .incbin file;                    \
sym##_end:

#ifdef _WIN32
  .section .rdata$intro_assets, "dr"
#else
  .section .rodata.intro_assets, "a", @progbits
#endif
BLOB(asset_eggi2_ogg, "eggi2.ogg")
BLOB(asset_plasmafont_png, "plasmafont.png")
BLOB(asset_qdx_logo_ok2_png, "qdx_logo_ok2.png")
BLOB(asset_bob_png, "bob.png")
BLOB(asset_mr_egg3_png, "mr_egg3.png")
BLOB(asset_plasmafont2_png, "plasmafont2.png")
BLOB(asset_theend_png, "theend.png")
BLOB(asset_sunflower_ani1_png, "sunflower_ani1.png")
BLOB(asset_wiese_png, "wiese.png")
BLOB(asset_himmel_png, "himmel.png")
BLOB(asset_wolke_png, "wolke.png")
BLOB(asset_sun_png, "sun.png")

#ifndef _WIN32
  .section .note.GNU-stack, "", @progbits
#endif
