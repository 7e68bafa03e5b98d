// Pictures of files decoded in the helper: hostile pictures within its bound and held once by the
// program, a picture of 16 bits a channel decoded, only JPEG, GIF and PNG decoded, and a decode
// stopped by the person ending at once with the helper gone.
#include "platform/PictureDecoding.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/Controls.h"
#include "platform/HelperLimits.h"
#include "platform/Window.h"
#include "support/BareApp.h"
#include "support/HostilePictures.h"
#include "support/TempFolder.h"

using fw::PictureRead;
using Outcome = fw::PictureRead::Outcome;
namespace ts = testsupport;

namespace {

int64_t statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
  return -1;
}

// The peak since the last reset: the kernel updates its high-water mark only as memory goes, so the
// memory held now counts too.
int64_t peakKb() { return std::max(statusKb("VmHWM:"), statusKb("VmRSS:")); }

// The largest of the helpers this test process has reaped, in KB.
int64_t helpersPeakKb() {
  rusage used{};
  ::getrusage(RUSAGE_CHILDREN, &used);
  return used.ru_maxrss;
}

// The children of this process that run now (the helper, while it decodes).
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream list(task.path() / "children");
    for (pid_t pid; list >> pid;) found.push_back(pid);
  }
  return found;
}

}  // namespace

// Helpers are waited for as the program waits: on the scripted user's clock, which runs only when
// the test moves it, so no limit cuts a slow decode short under the sanitizers.
class PictureDecoding : public ::testing::Test {
protected:
  ts::BareApp bare;
  ts::TempFolder tmp;
};

// Regression: a 784-byte JPEG and a 35-byte GIF claiming 8192 x 8192 took 655 and 568 MB in the
// program, an 8192 x 8192 palette PNG 335 MB; a 6000 x 6000 PNG of 16 bits a channel was called no
// picture, its 8 bytes a pixel past Qt's allocation limit.
TEST_F(PictureDecoding, HostilePicturesDecodeInTheHelperWithinItsBoundAndAreHeldOnceByTheProgram) {
  struct Case {
    std::string name, bytes;
    int width, height;
  } cases[] = {
      {"claims.jpg", ts::progressiveJpegClaiming(8192, 8192), 8192, 8192},
      {"claims.gif", ts::gifClaiming(8192, 8192), 8192, 8192},
      {"palette.png", ts::palettePng8192(), 8192, 8192},
      {"deep.png", ts::deepPng(6000, 6000), 6000, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const auto file = tmp.write(c.name, c.bytes);
    // The program's peak from here on: the decoding adds nothing to it but the picture's mapping,
    // which costs its pages once, when they are shown. (A copy of the pixels would be 144-256 MB.)
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t beforeKb = statusKb("VmRSS:");
    PictureRead read = fw::readPicture(file, fw::LongStep{});
    EXPECT_LE(peakKb() - beforeKb, 16 * 1024) << "the program grew by more than a few MB";
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    ASSERT_EQ(read.picture->Width(), c.width);
    ASSERT_EQ(read.picture->Height(), c.height);
    ASSERT_EQ(read.picture->rgba().size(), size_t(c.width) * size_t(c.height) * 4);
    // What the helper had resident at its peak: within its data and a few MB of code.
    EXPECT_LE(helpersPeakKb(), int64_t(fw::kPictureHelperLimits.dataBytes >> 10) + 64 * 1024);
  }
}

TEST_F(PictureDecoding, OrdinaryPicturesDecodeUnderTheHelpersRealLimits) {
  for (const char* format : {"jpeg", "png"}) {
    SCOPED_TRACE(format);
    const auto file = tmp.write(std::string("photo.") + format, ts::ordinaryPhoto(format));
    PictureRead read = fw::readPicture(file, fw::LongStep{});
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    EXPECT_EQ(read.picture->Width(), 1600);
    EXPECT_EQ(read.picture->Height(), 1200);
    // The bottom right pixel: red and green at their most, as RGBA.
    const auto pixels = read.picture->rgba();
    const unsigned char* last = pixels.data() + pixels.size() - 4;
    EXPECT_GT(last[0], 240);
    EXPECT_GT(last[1], 240);
    EXPECT_EQ(last[3], 255);
  }
}

TEST_F(PictureDecoding, OnlyJpegGifAndPngAreDecodedWhateverTheName) {
  struct Case {
    std::string name, bytes;
    Outcome outcome;
  } cases[] = {
      // Qt would read it, by its content.
      {"bitmap.png", ts::bmp(), Outcome::NoPicture},
      {"text.gif", "GIF? no, a text", Outcome::NoPicture},
      {"empty.jpg", "", Outcome::NoPicture},
      // A PNG whose pixels stop after its header: a picture, damaged.
      {"cut.png", ts::pngHeaderOnly(16, 16), Outcome::Damaged},
      // Its signature and header and nothing more, or a header the decoder refuses (wider than
      // its limit): the signature named it, so it is a damaged picture, not none.
      {"header only.png", ts::pngHeaderOnly(16, 16).substr(0, 33), Outcome::Damaged},
      {"too wide for the decoder.png", ts::pngHeaderOnly(67108864, 1), Outcome::Damaged},
      // More pixels than the program shows: refused with its size before decoding.
      {"huge.png", ts::pngHeaderOnly(9000, 9000), Outcome::TooLarge},
      // Within the pixels, but its coefficients and image (12 bytes a pixel) take more than the
      // helper may: refused with its size, never as no picture.
      {"cmyk.jpg", ts::progressiveJpegClaiming(8192, 8192, 4), Outcome::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRead read = fw::readPicture(tmp.write(c.name, c.bytes), fw::LongStep{});
    EXPECT_EQ(read.outcome, c.outcome) << read.why;
    EXPECT_TRUE(read.picture.isNil());
  }
  for (const auto& [name, side] : {std::pair{"huge.png", 9000}, std::pair{"cmyk.jpg", 8192}}) {
    PictureRead huge = fw::readPicture(tmp.path() / name, fw::LongStep{});
    EXPECT_EQ(huge.size.width, side);
    EXPECT_EQ(huge.size.height, side);
  }
}

// Regression: a 1 x 1 PNG of 386 KB whose compressed texts unpack to 395 MB (and twice that as Qt's
// strings) made the helper abort, told as a reader that failed; a JPEG with 4.5 MB of XMP decodes.
TEST_F(PictureDecoding, MetadataIsNeverUnpackedAndCostsNothing) {
  const std::string texts = ts::pngOfTexts(50, 7900000);
  ASSERT_LT(texts.size(), size_t(400) << 10);
  std::string xmp;
  for (int i = 0; i < 70; ++i)
    xmp += ts::jpegSegment(0xE1, std::string("http://ns.adobe.com/xmp/extension/\0", 35) + std::string(65533 - 35, 'x'));
  struct Case {
    std::string name, bytes;
    int width, height;
  } cases[] = {
      {"texts.png", texts, 1, 1},
      {"portrait.jpg", ts::quartersJpeg(240, 160, xmp), 240, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRead read = fw::readPicture(tmp.write(c.name, c.bytes), fw::LongStep{});
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    EXPECT_EQ(read.picture->Width(), c.width);
    EXPECT_EQ(read.picture->Height(), c.height);
  }
  // The pixel itself, grey 0x80, after the texts.
  PictureRead read = fw::readPicture(tmp.path() / "texts.png", fw::LongStep{});
  ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
  EXPECT_EQ(int(read.picture->rgba()[0]), 0x80);
}

// The picture comes turned as the JPEG's EXIF orientation says, and once: not by the decoder too.
TEST_F(PictureDecoding, APictureComesTurnedAsItsOrientationSays) {
  // The corners' colours of the picture shown, for the quarters stored red, green, blue and white.
  const std::string corners[] = {"rgbw", "grwb", "wbgr", "bwrg", "rbgw", "brwg", "wgbr", "gwrb"};
  for (unsigned orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    PictureRead read = fw::readPicture(tmp.write("photo.jpg", ts::turnedJpeg(64, 32, orientation)), fw::LongStep{});
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    const bool onItsSide = orientation >= 5;
    ASSERT_EQ(read.picture->Width(), onItsSide ? 32 : 64);
    ASSERT_EQ(read.picture->Height(), onItsSide ? 64 : 32);
    EXPECT_EQ(read.size.width, read.picture->Width());
    EXPECT_EQ(ts::cornerColours(read.picture->rgba().data(), read.picture->Width(), read.picture->Height()),
              corners[orientation - 1]);
  }
}

// Regression: a stop only made the decoder's further reads fail, and the window then joined its
// thread: a small file read whole already kept it 13 s after Escape.
TEST_F(PictureDecoding, AStopEndsTheWaitAtOnceAndTheHelperIsGone) {
  const auto file = tmp.write("claims.gif", ts::gifClaiming(8192, 8192));
  struct Notice : fw::Window {
    fw::PushButton Stop{this, "Stop"};
  } notice;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point pressed;
  pid_t helper = -1;
  bare.user.pressDuringYield = [&](fw::PushButton&) {
    if (helper < 0 && !children().empty()) helper = children().front();
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100)) return false;
    pressed = std::chrono::steady_clock::now();
    return true;
  };
  fw::LongStep step;
  step.stop = &notice.Stop;
  PictureRead read = fw::readPicture(file, step);
  const auto freed = std::chrono::steady_clock::now() - pressed;
  EXPECT_EQ(read.outcome, Outcome::Stopped);
  EXPECT_TRUE(read.picture.isNil());
  ASSERT_GT(helper, 0) << "no helper was seen decoding";
  // Killed and reaped before the wait returned: no process of that number is left.
  EXPECT_EQ(::kill(helper, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  // A generous moment for a loaded machine; the decode alone takes seconds.
  EXPECT_LT(freed, std::chrono::milliseconds(1000));
}
