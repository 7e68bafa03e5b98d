#include "platform/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempFolder.h"

using namespace fw;
using testsupport::TempFolder;

namespace {

// A 2x1 picture, red then blue, as a binary PPM: small enough to write by hand.
const std::string kTwoPixels = std::string("P6 2 1 255\n") + std::string("\xFF\x00\x00\x00\x00\xFF", 6);

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

TEST(Picture, DecodesFilesAndRefusesGarbage) {
  TempFolder tmp;
  auto picture = Picture::fromFile(tmp.write("two.ppm", kTwoPixels));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(picture->Height(), 1);
  EXPECT_EQ(picture->rgba(), (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(picture->Transparent, 0);

  EXPECT_FALSE(Picture::fromFile(tmp.write("logo.png", "this is no picture at all")));
  EXPECT_FALSE(Picture::fromFile(tmp.write("empty.png", "")));
  EXPECT_FALSE(Picture::fromFile(tmp.path() / "missing.png"));
  EXPECT_FALSE(Picture::fromFile(tmp.path()));
  EXPECT_FALSE(Picture::fromMemory(nullptr, 0));
}

TEST(Picture, ResourcePicturesByNumber) {
  registerResourcePicture(9001, bytes(kTwoPixels), kTwoPixels.size());
  const std::string garbage = "not a picture";
  registerResourcePicture(9002, bytes(garbage), garbage.size());

  auto first = loadResourcePicture(9001);
  auto second = loadResourcePicture(9001);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->Width(), 2);
  EXPECT_EQ(first->Height(), 1);
  first->Transparent = 1;
  EXPECT_EQ(second->Transparent, 0);  // each load is a picture of its own

  EXPECT_FALSE(loadResourcePicture(9002));
  EXPECT_FALSE(loadResourcePicture(9999));
  EXPECT_THROW(loadResourcePicture(9999)->Width(), NilObjectException);
}

TEST(Picture, ThePicturesTheProgramIsBuiltWith) {
  const auto folder = std::filesystem::path(TESSARY_SOURCE_DIR) / "resources" / "pictures";
  struct Case {
    std::string file;
    int width, height;
  } cases[] = {{"168-Tessary64.png", 64, 64}, {"169-Tessary32.png", 32, 32}, {"170-colorbtn.png", 20, 20},
               {"171-RefLogo.png", 24, 24}};
  for (const auto& c : cases) {
    auto picture = Picture::fromFile(folder / c.file);
    ASSERT_TRUE(picture) << c.file;
    EXPECT_EQ(picture->Width(), c.width) << c.file;
    EXPECT_EQ(picture->Height(), c.height) << c.file;
    // They stand on white, which is left undrawn when a picture is shown transparent.
    EXPECT_EQ(std::vector<unsigned char>(picture->rgba().begin(), picture->rgba().begin() + 4),
              (std::vector<unsigned char>{255, 255, 255, 255}))
        << c.file;
  }
}
