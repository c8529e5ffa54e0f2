#pragma once
// The process-wide table of compiled-in files, newest first. Names compare exactly.
#include <cstdint>
#include <span>
#include <string>

// 1 when added, 0 when the name is already registered (the table is then unchanged).
int32_t RegisterEmbeddedFile(const std::string& name, const uint8_t* data, int32_t size);
const uint8_t* EmbeddedFileData(const std::string& name);  // null when unknown
int32_t EmbeddedFileSize(const std::string& name);         // 0 when unknown

// The twelve files of assets/, compiled into the executable (library assets_data), in the
// order start-up registers them: eggi2.ogg, plasmafont.png, qdx_logo_ok2.png, bob.png,
// mr_egg3.png, plasmafont2.png, theend.png, sunflower_ani1.png, wiese.png, himmel.png,
// wolke.png, sun.png.
struct CompiledFile {
  const char* name;
  const uint8_t* data;
  int32_t size;
};
std::span<const CompiledFile> CompiledFiles();
