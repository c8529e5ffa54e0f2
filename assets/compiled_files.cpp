#include "assets/embedded_files.h"

// The generated list (assets/CMakeLists.txt): COMPILED_FILE(symbol, "name") for each file in order.
#define COMPILED_FILE(sym, name) \
  extern const uint8_t sym[];    \
  extern const int32_t sym##_size;
#include "compiled_file_list.inc"
#undef COMPILED_FILE

std::span<const CompiledFile> CompiledFiles() {
  static const CompiledFile files[] = {
#define COMPILED_FILE(sym, name) {name, sym, sym##_size},
#include "compiled_file_list.inc"
#undef COMPILED_FILE
  };
  return files;
}
