// The generator draws every committed picture byte for byte: the files are up to date with the code
// and the drawing does not depend on the run (no clock, no unseeded randomness, fixed compression).
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "assets/embedded_files.h"
#include "inventory/png_file.h"
#include "tools/assetgen/pictures/pictures.h"

namespace inventory {
namespace {

class AssetGenerator : public testing::TestWithParam<assetgen::Picture> {};

TEST_P(AssetGenerator, DrawsTheCommittedFile) {
  const assetgen::Picture& p = GetParam();
  assetgen::Bytes drawn = p.draw();
  std::vector<std::uint8_t> committed = ReadFileBytes(INTRO_SOURCE_DIR "/assets/" + std::string(p.name));
  ASSERT_EQ(drawn.size(), committed.size()) << "run `make assets` after changing the generator";
  EXPECT_TRUE(drawn == committed) << "run `make assets` after changing the generator";
}

INSTANTIATE_TEST_SUITE_P(Pictures, AssetGenerator, testing::ValuesIn(assetgen::AllPictures()),
                         [](const testing::TestParamInfo<assetgen::Picture>& info) {
                           std::string name = info.param.name;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (c == '_') c = 'X';
                           return name;
                         });

// The generator's names for the pictures and the intro's file names differ; the generator writes
// each picture under the file name the intro compiles in, every picture but the music once.
TEST(AssetGeneratorNames, EachPictureGoesToOneOfTheIntrosFiles) {
  EXPECT_STREQ(assetgen::FileNameOf("sky"), "himmel.png");
  EXPECT_STREQ(assetgen::FileNameOf("meadow"), "wiese.png");
  EXPECT_STREQ(assetgen::FileNameOf("cloud"), "wolke.png");
  EXPECT_THROW(assetgen::FileNameOf("himmel"), std::out_of_range);
#ifdef INTRO_HAVE_ASSETS_DATA
  std::set<std::string> compiledIn;
  for (const CompiledFile& f : CompiledFiles()) compiledIn.insert(f.name);
  compiledIn.erase("eggi2.ogg");
  std::set<std::string> written;
  for (const assetgen::Picture& p : assetgen::AllPictures()) {
    EXPECT_TRUE(written.insert(p.name).second) << p.name << " twice";
    EXPECT_STREQ(assetgen::FileNameOf(p.drawing), p.name);
  }
  EXPECT_EQ(written, compiledIn);
#endif
}

}  // namespace
}  // namespace inventory
