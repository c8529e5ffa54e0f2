// The generator draws every committed picture byte for byte: the files are up to date with the code
// and the drawing does not depend on the run (no clock, no unseeded randomness, fixed compression).
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace inventory
