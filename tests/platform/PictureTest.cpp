#include "platform/Picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/HostileFiles.h"
#include "support/HostilePictures.h"
#include "support/TempFolder.h"
#include "support/TestDriver.h"

using namespace fw;
using testsupport::TempFolder;
namespace ts = testsupport;

namespace {

// A 2x1 picture, red then blue, as a binary PPM: small enough to write by hand.
const std::string kTwoPixels = std::string("P6 2 1 255\n") + std::string("\xFF\x00\x00\x00\x00\xFF", 6);

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// The driver installs the reader that decodes them, as the program's own driver does.
class Pictures : public ::testing::Test {
protected:
  ts::TestDriver driver;
  TempFolder tmp;
};

TEST_F(Pictures, DecodesFilesAndRefusesGarbage) {
  // As a PNG: a file's picture is decoded only when it is a JPEG, GIF or PNG.
  QImage two(2, 1, QImage::Format_RGB32);
  two.setPixel(0, 0, qRgb(255, 0, 0));
  two.setPixel(1, 0, qRgb(0, 0, 255));
  auto picture = Picture::fromFile(tmp.write("two.png", ts::detail::encoded(two, "png")));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(picture->Height(), 1);
  EXPECT_EQ(std::vector<unsigned char>(picture->rgba().begin(), picture->rgba().end()),
            (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(picture->Transparent, 0);

  EXPECT_FALSE(Picture::fromFile(tmp.write("two.ppm", kTwoPixels)));
  EXPECT_FALSE(Picture::fromFile(tmp.write("logo.png", "this is no picture at all")));
  EXPECT_FALSE(Picture::fromFile(tmp.write("empty.png", "")));
  EXPECT_FALSE(Picture::fromFile(tmp.path() / "missing.png"));
  EXPECT_FALSE(Picture::fromFile(tmp.path()));
  EXPECT_FALSE(Picture::fromMemory(nullptr, 0));
}

TEST_F(Pictures, ResourcePicturesByNumber) {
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

TEST_F(Pictures, ThePicturesTheProgramIsBuiltWith) {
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

TEST_F(Pictures, APictureOfGigabytesIsNeverDecoded) {
  // 16000 x 16000: 1 GB as RGBA, from a file of a few hundred kilobytes.
  const auto bomb = tmp.write("bomb.png", ts::pngBomb(16000, 16000));
  std::string why;
  EXPECT_FALSE(Picture::fromFile(bomb, &why));
  EXPECT_EQ(why, "is too large a picture (16000 x 16000 pixels)");
  // Its decoded bytes would be the same in memory: refused alike.
  const std::string bytes = ts::readFile(bomb);
  EXPECT_FALSE(Picture::fromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

TEST_F(Pictures, AFileThatCannotBeReadSaysWhy) {
  const auto file = tmp.write("private.png", ts::pngHeaderOnly(10, 10));
  std::string why;
  {
    ts::NoReadPermission closed(file);
    EXPECT_FALSE(Picture::sizeOfFile(file, &why));
    EXPECT_EQ(why, "cannot be read (Permission denied)");
    EXPECT_FALSE(Picture::fromFile(file, &why));
    EXPECT_EQ(why, "cannot be read (Permission denied)");
  }
  EXPECT_FALSE(Picture::sizeOfFile(tmp.path(), &why));
  EXPECT_EQ(why, "is a folder");
  EXPECT_TRUE(Picture::sizeOfFile(file, &why));
}
