#pragma once
// The bytes of a committed asset file, read from the source tree (empty when it cannot be read).
// For the test executables, which are given INTRO_SOURCE_DIR.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
