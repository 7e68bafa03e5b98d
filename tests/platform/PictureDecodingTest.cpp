// Pictures of files decoded in the helper: hostile pictures within its bound and held once by the
// program, a picture of 16 bits a channel decoded, only JPEG, GIF and PNG decoded, and a decode
// stopped by the person ending at once with the helper gone.
#include "platform/PictureDecoding.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/Controls.h"
#include "platform/Helper.h"
#include "platform/HelperLimits.h"
#include "platform/Window.h"
#include "support/BareApp.h"
#include "support/HostilePictures.h"
#include "support/PictureKinds.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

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

// The processor time of the helpers this test process has reaped, in seconds.
double helpersCpuSeconds() {
  rusage used{};
  ::getrusage(RUSAGE_CHILDREN, &used);
  return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// RGBA pixels as they are painted, premultiplied by their alpha: a pixel's colour where it is wholly
// transparent is no part of the picture (Qt's reader makes it black, libpng keeps it).
std::string asPainted(const QImage& rgba) {
  const QImage painted = rgba.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  std::string pixels;
  for (int y = 0; y < painted.height(); ++y)
    pixels.append(reinterpret_cast<const char*>(painted.constScanLine(y)), size_t(painted.width()) * 4);
  return pixels;
}

// The picture as Qt's reader decodes it, made RGBA (as this program once had it).
QImage decodedByQt(const std::string& bytes) {
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  return reader.read().convertToFormat(QImage::Format_RGBA8888);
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
  // Small, and tall enough that the helper turns it in three bands of rows.
  for (const auto [width, height] : {std::pair{64, 32}, std::pair{64, 2100}})
    for (unsigned orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", orientation " + std::to_string(orientation));
      PictureRead read =
          fw::readPicture(tmp.write("photo.jpg", ts::turnedJpeg(width, height, orientation)), fw::LongStep{});
      ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
      const bool onItsSide = orientation >= 5;
      ASSERT_EQ(read.picture->Width(), onItsSide ? height : width);
      ASSERT_EQ(read.picture->Height(), onItsSide ? width : height);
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
    // Once the thread of the read has started the helper.
    if (helper < 0 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100)) return false;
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
  // Killed by the thread of the read once the wait has ended, and reaped apart: soon no process of
  // that number is left.
  for (int i = 0; i < 3000 && ::kill(helper, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(::kill(helper, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  // A generous moment for a loaded machine; the decode alone takes seconds.
  EXPECT_LT(freed, std::chrono::milliseconds(1000));
}

// Each kind a PNG or a JPEG can hold comes out as Qt's reader has it: every bit depth, palettes with
// and without alpha, a transparent colour, 16 bits scaled, interlacing down to pictures smaller than
// its passes; colour sampled at a quarter of the pixels or at each, progressive, grey and CMYK.
TEST_F(PictureDecoding, EveryKindOfPngAndJpegDecodesAsQtsReaderDecodesIt) {
  std::vector<std::pair<std::string, std::string>> pictures;
  const ts::PngKind pngs[] = {
      {"grey of 1 bit", 13, 7, PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey of 2 bits, interlaced", 11, 9, PNG_COLOR_TYPE_GRAY, 2, true, false},
      {"grey of 4 bits, one grey transparent", 9, 5, PNG_COLOR_TYPE_GRAY, 4, false, true},
      {"grey of 8 bits, one grey transparent", 17, 3, PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey of 16 bits", 7, 6, PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"grey and alpha of 8 bits", 10, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"grey and alpha of 16 bits, interlaced", 12, 11, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
      {"RGB of 8 bits, one colour transparent", 8, 8, PNG_COLOR_TYPE_RGB, 8, false, true},
      {"RGB of 16 bits", 6, 5, PNG_COLOR_TYPE_RGB, 16, false, false},
      // (Not with a transparent colour: Qt's reader makes noise of those.)
      {"RGB of 16 bits, interlaced", 9, 10, PNG_COLOR_TYPE_RGB, 16, true, false},
      {"RGBA of 8 bits, interlaced", 33, 17, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"RGBA of 16 bits", 5, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
      {"palette of 1 bit", 19, 3, PNG_COLOR_TYPE_PALETTE, 1, false, false},
      {"palette of 2 bits, interlaced", 10, 10, PNG_COLOR_TYPE_PALETTE, 2, true, false},
      {"palette of 4 bits with alpha", 7, 7, PNG_COLOR_TYPE_PALETTE, 4, false, true},
      {"palette of 8 bits with alpha, interlaced", 23, 14, PNG_COLOR_TYPE_PALETTE, 8, true, true},
      {"1 x 1, interlaced", 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"1 x 5, interlaced", 1, 5, PNG_COLOR_TYPE_RGB, 8, true, false},
      {"5 x 1, interlaced", 5, 1, PNG_COLOR_TYPE_RGB, 8, true, false},
      {"3 x 3, interlaced", 3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
  };
  for (const ts::PngKind& kind : pngs) pictures.emplace_back(std::string("PNG, ") + kind.name, ts::pngOf(kind));
  const ts::JpegKind jpegs[] = {
      {"colour at a quarter of the pixels", 67, 45, 3, false, 2},
      {"colour at every pixel, progressive", 64, 48, 3, true, 1},
      {"colour at a quarter of the pixels, progressive", 33, 65, 3, true, 2},
      {"grey", 31, 17, 1, false, 1},
      {"CMYK", 40, 24, 4, false, 1},
  };
  for (const ts::JpegKind& kind : jpegs) pictures.emplace_back(std::string("JPEG, ") + kind.name, ts::jpegOf(kind));
  for (const auto& [name, bytes] : pictures) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    const QImage byQt = decodedByQt(bytes);
    ASSERT_FALSE(byQt.isNull());
    PictureRead read = fw::readPicture(tmp.write("picture", bytes), fw::LongStep{});
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    ASSERT_EQ(read.picture->Width(), byQt.width());
    ASSERT_EQ(read.picture->Height(), byQt.height());
    const QImage byHelper(read.picture->rgba().data(), byQt.width(), byQt.height(), byQt.width() * 4,
                          QImage::Format_RGBA8888);
    EXPECT_TRUE(asPainted(byHelper) == asPainted(byQt));
  }
}

// Regression: a 1 x 1 PNG whose image data unpacks to 1 GB of zeros (a file of 1 MB) cost the
// helper 2.9 s of processor time, and with 3 GB it was refused after the 5 s wait: the decoder
// unpacked all of it before it ended.
TEST_F(PictureDecoding, APngWhoseImageDataGoesOnPastItsRowsDecodesWithoutUnpackingTheRest) {
  for (const uint64_t gigabytes : {1, 3}) {
    SCOPED_TRACE(gigabytes);
    const std::string png = ts::pngWithDataPastItsRows(gigabytes << 30);
    ASSERT_LT(png.size(), size_t(gigabytes) * (2 << 20));
    const double before = helpersCpuSeconds();
    PictureRead read = fw::readPicture(tmp.write("surplus.png", png), fw::LongStep{});
    const double cpu = helpersCpuSeconds() - before;
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    EXPECT_EQ(read.picture->Width(), 1);
    EXPECT_EQ(read.picture->Height(), 1);
    EXPECT_EQ(std::vector<unsigned char>(read.picture->rgba().begin(), read.picture->rgba().end()),
              (std::vector<unsigned char>{0, 0, 0, 255}));
    // Unpacking a gigabyte takes seconds; the helper's start, under the sanitizers, a fraction of one.
    EXPECT_LT(cpu, 2.0);
  }
}

namespace {
// Where a JPEG's compressed data begins: just past its first start-of-scan segment.
size_t scanStart(const std::string& jpeg) {
  for (size_t i = 2; i + 4 <= jpeg.size();) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    const size_t length = size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8 | static_cast<unsigned char>(jpeg[i + 3]);
    if (marker == 0xDA) return i + 2 + length;
    i += 2 + length;
  }
  return 0;
}
}  // namespace

// A file cut short or spoilt: a JPEG is shown as far as its data goes (the rest grey, as libjpeg and
// browsers have it); a PNG whose rows are all in is shown whatever follows them, and one whose rows
// are not, or whose data does not unpack, is a damaged picture.
TEST_F(PictureDecoding, CutOrSpoiltPicturesAreShownAsFarAsTheyGoOrToldAsDamaged) {
  const std::string jpeg = ts::quartersJpeg(256, 256);
  const size_t scan = scanStart(jpeg);
  ASSERT_GT(scan, 0u);
  const ts::PngKind kind{"", 64, 64, PNG_COLOR_TYPE_RGB, 8, false, false};
  const std::string png = ts::pngOf(kind);
  // Its first chunk of image data, after the signature and the header chunk, made of codes that do not
  // unpack, its check made anew so that only the data is at fault.
  const size_t idat = 8 + 25;
  const size_t idatLength = size_t(static_cast<unsigned char>(png[idat + 2])) << 8 | static_cast<unsigned char>(png[idat + 3]);
  std::string codes = png.substr(idat + 8, idatLength);
  for (size_t i = 2; i < 40; ++i) codes[i] = char(0xff);
  const std::string spoilt = png.substr(0, idat) + ts::detail::pngChunk("IDAT", codes) + png.substr(idat + 12 + idatLength);
  struct Case {
    std::string name, bytes;
    Outcome outcome;
  } cases[] = {
      {"JPEG cut in its header", jpeg.substr(0, scan - 20), Outcome::Damaged},
      {"JPEG cut in its data", jpeg.substr(0, scan + (jpeg.size() - scan) * 2 / 5), Outcome::Decoded},
      {"PNG cut in its image data", png.substr(0, png.size() - 200), Outcome::Damaged},
      {"PNG whose image data does not unpack", spoilt, Outcome::Damaged},
      {"PNG cut after its rows", png.substr(0, png.size() - 12), Outcome::Decoded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRead read = fw::readPicture(tmp.write("picture", c.bytes), fw::LongStep{});
    EXPECT_EQ(read.outcome, c.outcome) << read.why;
    if (c.outcome == Outcome::Damaged) {
      EXPECT_TRUE(read.picture.isNil());
    }
  }
  // The JPEG cut in its data: the top left quarter red as it was, the bottom grey where data was missing.
  PictureRead cut = fw::readPicture(tmp.write("cut.jpg", cases[1].bytes), fw::LongStep{});
  ASSERT_EQ(cut.outcome, Outcome::Decoded) << cut.why;
  const unsigned char* pixels = cut.picture->rgba().data();
  EXPECT_EQ(ts::quarterColour(pixels), 'r');
  const unsigned char* bottom = pixels + (size_t(255) * 256 + 255) * 4;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(bottom[i], 128, 8);
}

// The helper never fails on a cut or spoilt JPEG or PNG (under the sanitizers, never touches memory
// it should not): each comes out decoded or damaged.
TEST_F(PictureDecoding, CutAndSpoiltJpegsAndPngsNeverBreakTheHelper) {
  const std::pair<const char*, std::string> pictures[] = {
      {"JPEG", ts::jpegOf({"", 48, 40, 3, false, 2})},
      {"progressive JPEG", ts::jpegOf({"", 40, 48, 3, true, 2})},
      {"interlaced palette PNG", ts::pngOf({"", 37, 21, PNG_COLOR_TYPE_PALETTE, 4, true, true})},
  };
  for (const auto& [name, bytes] : pictures) {
    const std::vector<unsigned char> noise = ts::detail::samples(64, uint32_t(bytes.size()));
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(i));
      std::string changed;
      if (i < 5) {
        changed = bytes.substr(0, bytes.size() * size_t(i + 1) / 6);  // cut at a sixth, a third...
      } else {
        changed = bytes;  // a few bytes spoilt from a point on
        const size_t from = bytes.size() * size_t(i - 4) / 6;
        for (size_t k = 0; k < 4; ++k) changed[(from + k * 7) % changed.size()] ^= char(noise[size_t(i) * 4 + k] | 1);
      }
      PictureRead read = fw::readPicture(tmp.write("picture", changed), fw::LongStep{});
      EXPECT_TRUE(read.outcome == Outcome::Decoded || read.outcome == Outcome::Damaged)
          << "outcome " << int(read.outcome) << ": " << read.why;
    }
  }
}

namespace {

// The helper, counted as each run of it ends, for as long as this lives; a run that finds `flag`
// takes it away and, before it ends, rewrites `file` with `next` as `cp -p` does: in place, keeping
// its size and (next having been given it) its modification time.
struct CountedHelper {
  CountedHelper(const ts::TempFolder& tmp, const std::filesystem::path& file, const std::filesystem::path& next)
      : helper(fw::helperProgram("tessary-decode-picture").string()), ends(tmp.path() / "ends"), flag(tmp.path() / "flag") {
    const auto script = tmp.write("counting.sh", "#!/bin/sh\n'" + helper + "' \"$@\"\nstatus=$?\nif [ -e '" +
                                                     flag.string() + "' ]; then rm '" + flag.string() +
                                                     "'; sleep 0.05; cp -p '" + next.string() + "' '" + file.string() +
                                                     "'; fi\necho ended >> '" + ends.string() + "'\nexit $status\n");
    ::chmod(script.c_str(), 0755);
    fw::setPictureProgram(script);
  }
  ~CountedHelper() { fw::setPictureProgram(helper); }
  int ended() const {
    std::ifstream list(ends);
    int n = 0;
    for (std::string line; std::getline(list, line);) ++n;
    return n;
  }
  bool waitForEnds(int n) const {
    for (int i = 0; i < 1500 && ended() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ended() == n;
  }
  std::string helper;
  std::filesystem::path ends, flag;
};

// A PNG of grey `level`, padded after its end to `bytes` (a reader stops at its end).
std::string greyPngOf(int width, int height, int level, size_t bytes) {
  std::string png = ts::greyPng(width, height, static_cast<unsigned char>(level));
  if (png.size() < bytes) png.append(bytes - png.size(), '\0');
  return png;
}

int greyOf(const PictureRead& read) { return read.picture.isNil() ? -1 : read.picture->rgba().data()[0]; }

}  // namespace

// A picture named as the program starts is decoded while it builds its windows: the read of that
// file takes the decode over (one helper in all); a file changed since the decode began is decoded
// anew; a decode no read takes over ends with the helper gone.
TEST_F(PictureDecoding, ADecodeStartedEarlyIsTakenOverByTheReadOfThatVeryFile) {
  const auto photo = tmp.write("photo.png", ts::greyPng(30, 20, 0x40));
  const CountedHelper helper(tmp, photo, tmp.path() / "unused");
  // Named with a detour, then again, as a command line may name it: one decode.
  fw::startPicturesEarly({tmp.path() / "." / "photo.png", photo});
  ASSERT_TRUE(helper.waitForEnds(1));
  PictureRead read = fw::readPicture(photo, fw::LongStep{});
  ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
  EXPECT_EQ(read.picture->Width(), 30);
  EXPECT_EQ(helper.ended(), 1) << "the read did not take the early decode over";
  EXPECT_TRUE(children().empty()) << "a decode started early was left beside the read";

  // Changed once the early decode is done.
  fw::startPicturesEarly({photo});
  ASSERT_TRUE(helper.waitForEnds(2));
  tmp.write("photo.png", ts::greyPng(12, 10, 0x40));
  read = fw::readPicture(photo, fw::LongStep{});
  ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
  EXPECT_EQ(read.picture->Width(), 12);  // the file as it is now, not as the early decode found it

  // Ended by a drop, whether it runs or has ended.
  fw::startPicturesEarly({tmp.write("other.png", ts::greyPng(8, 8, 0x40)),
                          tmp.write("long.gif", ts::gifClaiming(8192, 8192))});
  for (int i = 0; i < 1500 && children().size() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  fw::dropEarlyPictures();
  // Killed, and reaped apart.
  for (int i = 0; i < 3000 && !children().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(children().empty()) << "a helper no read took over was left";
}

// Regression: a picture rewritten in place at the same size with its modification time put back
// (cp -p, touch -r, rsync -t) was shown with its old pixels, or with bands of both when the write
// fell during the decode. A decode is shown only for the file unchanged from before the helper
// opened it until after it ended, and since.
TEST_F(PictureDecoding, APictureRewrittenAtTheSameSizeWithItsOldModificationTimeIsDecodedAnew) {
  const size_t bytes = std::max(ts::greyPng(30, 20, 0x40).size(), ts::greyPng(30, 20, 0xc0).size()) + 16;
  struct Case {
    const char* when;
    bool early;
    bool duringTheDecode;  // else between the early decode's end and the read
  };
  for (const Case& c : {Case{"after the early decode ended", true, false}, Case{"during the early decode", true, true},
                        Case{"during the read's own decode", false, true}}) {
    SCOPED_TRACE(c.when);
    const auto photo = tmp.write("photo.png", greyPngOf(30, 20, 0x40, bytes));
    const auto next = tmp.write("next.png", greyPngOf(30, 20, 0xc0, bytes));
    struct stat old {};
    ASSERT_EQ(::stat(photo.c_str(), &old), 0);
    const timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, next.c_str(), times, 0), 0);
    const CountedHelper helper(tmp, photo, next);
    std::filesystem::remove(helper.ends);
    if (c.duringTheDecode) tmp.write("flag", "");
    if (c.early) {
      fw::startPicturesEarly({photo});
      ASSERT_TRUE(helper.waitForEnds(1));
      if (!c.duringTheDecode) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::copy_file(next, photo, std::filesystem::copy_options::overwrite_existing));
        ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
      }
    }
    const PictureRead read = fw::readPicture(photo, fw::LongStep{});
    ASSERT_EQ(read.outcome, Outcome::Decoded) << read.why;
    struct stat now {};
    ASSERT_EQ(::stat(photo.c_str(), &now), 0);
    ASSERT_EQ(now.st_size, old.st_size);
    ASSERT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
    ASSERT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
    EXPECT_EQ(greyOf(read), 0xc0) << "the old pixels were shown";
    EXPECT_EQ(helper.ended(), 2) << "not decoded anew";
    fw::dropEarlyPictures();
  }
}
