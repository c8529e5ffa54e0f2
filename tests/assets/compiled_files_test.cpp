/*
 * Compares the table of compiled-in files with the same files on disk, by name, order, size and
 * content, then registers that table and reads two of its entries back through streams opened by
 * name. It compiles to nothing unless INTRO_HAVE_ASSETS_DATA is defined.
 */
#include <gtest/gtest.h>

#ifdef INTRO_HAVE_ASSETS_DATA
#include <cstring>
#include <string>
#include <vector>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "harness/asset_file.h"

namespace {

TEST(CompiledFiles, TheTwelveFilesByteForByteInOrder) {
  const char* names[] = {"eggi2.ogg",     "plasmafont.png",     "qdx_logo_ok2.png", "bob.png",
                         "mr_egg3.png",   "plasmafont2.png",    "theend.png",       "sunflower_ani1.png",
                         "wiese.png",     "himmel.png",         "wolke.png",        "sun.png"};
  auto files = CompiledFiles();
  ASSERT_EQ(files.size(), 12u);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(files[i].name, names[i]);
    std::vector<uint8_t> disk = FileBytes(names[i]);
    ASSERT_FALSE(disk.empty());
    // Fatal on a mismatch, because the memcmp below reads disk.size() bytes from both sides and
    // would run past a shorter embedded file.
    ASSERT_EQ(files[i].size, static_cast<int32_t>(disk.size()));
    EXPECT_EQ(std::memcmp(files[i].data, disk.data(), disk.size()), 0);
  }
}

TEST(CompiledFiles, RegisteredAndOpenedInPlace) {
  StartStreamModule();
  for (const CompiledFile& f : CompiledFiles()) RegisterEmbeddedFile(f.name, f.data, f.size);
  // Entry 3 is bob.png in the order the test above pins down.
  const CompiledFile& bob = CompiledFiles()[3];
  auto stream = OpenReadStream(std::string("incbin::bob.png"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), bob.size);
  EXPECT_EQ(EmbeddedFileData("bob.png"), bob.data);  // the program image itself, not a copy
  uint8_t signature[4];
  stream->ReadBytes(signature, 4);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG", 4), 0);
  auto music = OpenReadStream(std::string("incbin::eggi2.ogg"));
  ASSERT_TRUE(music);
  music->ReadBytes(signature, 4);
  EXPECT_EQ(std::memcmp(signature, "OggS", 4), 0);
}

}  // namespace
#endif
