// A picture's kind and size from its header: what the program reads of a file before any decoder
// sees it, so it must agree with the decoder on good pictures and give a reason on every bad one.
#include "platform/PictureHeader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "support/HostileFiles.h"
#include "support/HostilePictures.h"
#include "support/TempFolder.h"
#include "support/TestDriver.h"

using namespace fw;
using namespace std::string_literals;
namespace ts = testsupport;

namespace {

// A JPEG of this size made by Qt's writer (JFIF, then the tables, then the frame), baseline or
// progressive, with `before` put in front of everything after SOI.
std::string jpeg(int width, int height, bool progressive, const std::string& before = "") {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) * 3));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  const std::string made = bytes.toStdString();
  // Progressive or not, as asked: the frame is SOF2 or SOF0.
  EXPECT_NE(made.find(progressive ? "\xFF\xC2" : "\xFF\xC0"), std::string::npos);
  return made.substr(0, 2) + before + made.substr(2);
}

// A segment of this marker holding `content`.
std::string segment(unsigned char marker, const std::string& content) { return ts::jpegSegment(marker, content); }
std::string segment(unsigned char marker, size_t size, char fill = 'x') {
  return segment(marker, std::string(size, fill));
}

// A baseline frame of 99 x 99 pixels, one component, as a segment would hold it.
const std::string kFakeFrame = "\xFF\xC0\x00\x0B\x08\x00\x63\x00\x63\x01\x01\x11\x00"s;
std::string repeated(const std::string& piece, size_t times) {
  std::string all;
  all.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) all += piece;
  return all;
}

const std::string kBmp = "BM" + std::string(52, '\0');

// A segment of the extended XMP that phones put before a portrait photo's frame, 64 KB each.
const std::string kExtendedXmp = segment(0xE1, "http://ns.adobe.com/xmp/extension/\0"s + std::string(65533 - 35, 'x'));

// What this process has read from files so far, in bytes.
uint64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string field;
  uint64_t value = 0;
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return 0;
}

}  // namespace

class PictureHeaders : public ::testing::Test {
protected:
  ts::TestDriver driver;  // installs the decoder the sizes are checked against
  ts::TempFolder tmp;
};

TEST_F(PictureHeaders, TheKindComesFromTheFirstBytesAlone) {
  struct Case {
    std::string bytes;
    PictureFormat format;
  } cases[] = {
      {ts::greyPng(1, 1, 0), PictureFormat::Png},
      {"\x89PNG\r\n\x1a", PictureFormat::Unknown},  // one byte short of the signature
      {"\xFF\xD8\xFF", PictureFormat::Jpeg},
      {"\xFF\xD8", PictureFormat::Unknown},
      {"GIF87a", PictureFormat::Gif},
      {"GIF89a", PictureFormat::Gif},
      {"GIF88a", PictureFormat::Unknown},
      {kBmp, PictureFormat::Unknown},
      {"P6 1 1 255\n", PictureFormat::Unknown},
      {"", PictureFormat::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto* first = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(pictureFormatOf({first, c.bytes.size()}), c.format);
  }
}

TEST_F(PictureHeaders, TheSizeIsTheOneTheDecoderGives) {
  const auto resources = std::filesystem::path(TESSARY_SOURCE_DIR) / "resources" / "pictures";
  const std::string exif = segment(0xE1, 20000, 'e'), comment = segment(0xFE, 300, 'c');
  struct Case {
    std::string name, bytes;
    int width, height;
  } cases[] = {
      // The pictures the program is built with, and those the tests make.
      {"168-Tessary64.png", ts::readFile(resources / "168-Tessary64.png"), 64, 64},
      {"169-Tessary32.png", ts::readFile(resources / "169-Tessary32.png"), 32, 32},
      {"170-colorbtn.png", ts::readFile(resources / "170-colorbtn.png"), 20, 20},
      {"171-RefLogo.png", ts::readFile(resources / "171-RefLogo.png"), 24, 24},
      {"grey.png", ts::greyPng(120, 80, 0x40), 120, 80},
      {"dot.png", ts::greyPng(1, 1, 0x10), 1, 1},
      {"a few texts.png", ts::pngOfTexts(4, 1000), 1, 1},
      {"baseline.jpg", jpeg(33, 17, false), 33, 17},
      {"progressive.jpg", jpeg(33, 17, true), 33, 17},
      // Segments before the frame are stepped over by their lengths, however many and whatever they hold.
      {"exif and comment.jpg", jpeg(40, 30, false, exif + comment + segment(0xED, 0)), 40, 30},
      {"progressive exif.jpg", jpeg(40, 30, true, exif + comment), 40, 30},
      // Segments holding what looks like a frame, and fill bytes.
      {"frames in a comment.jpg", jpeg(40, 30, false, segment(0xFE, kFakeFrame) + segment(0xE1, 64, '\xFF')), 40, 30},
      // Junk and fill bytes between segments, and markers that stand alone, as decoders let them be.
      {"junk.jpg", jpeg(12, 9, false, comment + "junk\xFF\xFF\xFF\x00\xFF\xD3"s), 12, 9},
      {"screen.gif", ts::gifClaiming(30, 20, 0, 0, 30, 20), 30, 20},
      // The screen is the picture, however small its first image.
      {"small image.gif", ts::gifClaiming(300, 200, 5, 5, 1, 1), 300, 200},
      // A screen of 0 takes that side from the first image, after any extension.
      {"no screen.gif", ts::gifClaiming(0, 0, 2, 3, 10, 7), 12, 10},
      {"no screen height.gif", ts::gifClaiming(25, 0, 0, 0, 10, 7), 25, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = tmp.write(c.name, c.bytes);
    std::string why = "unset";
    const std::optional<PictureSize> size = pictureSizeOf(file, &why);
    ASSERT_TRUE(size) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
    const Ref<Picture> decoded = Picture::fromFile(file, &why);
    ASSERT_TRUE(decoded) << why;
    EXPECT_EQ(decoded->Width(), size->width);
    EXPECT_EQ(decoded->Height(), size->height);
  }
  // After an extension of comment blocks, the same.
  std::string commented = ts::gifClaiming(0, 0, 2, 3, 10, 7);
  commented.insert(19, std::string("!\xFE\x03one\x02no\0", 10));
  EXPECT_EQ(pictureSizeOf(tmp.write("commented.gif", commented))->width, 12);
  EXPECT_EQ(Picture::fromFile(tmp.path() / "commented.gif")->Width(), 12);
}

TEST_F(PictureHeaders, BrokenAndHostileFilesGetTheirReason) {
  const std::string damagedJpeg = "is a damaged JPEG picture: ";
  const std::string jpegEnds = damagedJpeg + "it ends before it gives its size";
  const std::string good = jpeg(16, 8, false, segment(0xE1, 5000));
  const size_t frame = good.find("\xFF\xC0");
  const std::string soi = "\xFF\xD8";
  // Full-size segments before the frame are stepped over unread, however many megabytes they make,
  // and a thousand small ones are gone through; more segments than that, or a quarter megabyte of
  // junk, are more than is gone through to find a size.
  const std::string deepButLong = jpeg(16, 8, false, repeated(segment(0xE2, 65533), 32));
  const std::string phoneXmp = jpeg(240, 160, false, segment(0xE1, 20000, 'e') + repeated(kExtendedXmp, 70));
  const std::string manySmall = jpeg(16, 8, false, repeated(segment(0xFE, 0), 1000));
  const std::string tooManySmall = jpeg(16, 8, false, repeated(segment(0xFE, 0), 1100));
  const std::string deepInJunk = jpeg(16, 8, false, segment(0xFE, 4) + std::string(300000, 'j'));
  const std::string tooDeep = "is a JPEG picture whose size lies too deep in the file to be looked for";
  std::string pngFirstChunkNoSize = ts::pngHeaderOnly(16, 16);
  pngFirstChunkNoSize.replace(12, 4, "tEXt");
  struct Case {
    std::string name, bytes;
    std::string why;  // empty: the size below
    int width = 0, height = 0;
  } cases[] = {
      {"bitmap.png", kBmp, ""},
      {"portable.png", "P6 1 1 255\n\x10\x10\x10", ""},
      {"empty.png", "", ""},
      {"text.gif", "this is no picture at all", ""},
      // Cut short anywhere before the size's last byte.
      {"cut after start.jpg", good.substr(0, 3), jpegEnds},
      {"cut in a segment.jpg", good.substr(0, 100), jpegEnds},
      {"cut in the frame.jpg", good.substr(0, frame + 8), jpegEnds},
      {"cut at the frame.jpg", good.substr(0, frame + 9), "", 16, 8},
      // A segment claiming more than the file holds.
      {"segment past the end.jpg", soi + "\xFF\xE1\xFF\xF0" + std::string(200, 'x'), jpegEnds},
      // An older decoder wrote past an array on these nine bytes.
      {"huffman-table.jpg", ts::readFile(ts::kHostileFiles / "huffman-table.jpg"), jpegEnds},
      {"data before frame.jpg", soi + segment(0xFE, 4) + segment(0xDA, 10), damagedJpeg + "it gives no size where one belongs"},
      {"end before frame.jpg", soi + "\xFF\xD9", damagedJpeg + "it gives no size where one belongs"},
      {"length 1.jpg", soi + "\xFF\xE0\x00\x01"s + good.substr(2), damagedJpeg + "it gives no size where one belongs"},
      {"no height.jpg", soi + "\xFF\xC0\x00\x0B\x08\x00\x00\x00\x10\x01\x01\x11\x00"s, damagedJpeg + "it claims a size of 16 x 0 pixels"},
      {"deep but long.jpg", deepButLong, "", 16, 8},
      {"phone xmp.jpg", phoneXmp, "", 240, 160},
      // Segments that step to the file's end exactly, or past it.
      {"steps to the end.jpg", soi + segment(0xE1, 9000), jpegEnds},
      {"steps past the end.jpg", soi + segment(0xE1, 9000) + "\xFF\xE2\xFF\xF0", jpegEnds},
      {"many small.jpg", manySmall, "", 16, 8},
      {"too many small.jpg", tooManySmall, tooDeep},
      {"deep in junk.jpg", deepInJunk, tooDeep},
      {"cut.png", ts::pngHeaderOnly(16, 16).substr(0, 23), "is a damaged PNG picture: it ends before it gives its size"},
      {"no header first.png", pngFirstChunkNoSize, "is a damaged PNG picture: it gives no size where one belongs"},
      {"no width.png", ts::pngHeaderOnly(0, 5), "is a damaged PNG picture: it claims a size of 0 x 5 pixels"},
      {"too wide.png", ts::pngHeaderOnly(0x80000000u, 1), "is a damaged PNG picture: it claims a size of 2147483648 x 1 pixels"},
      // Within what PNG allows: a size, however large, that callers weigh themselves.
      {"widest.png", ts::pngHeaderOnly(0x7fffffff, 0x7fffffff), "", 0x7fffffff, 0x7fffffff},
      {"huge.png", ts::pngHeaderOnly(20000, 20000), "", 20000, 20000},
      {"thin.png", ts::pngHeaderOnly(400000, 1), "", 400000, 1},
      {"cut.gif", "GIF89a\x10\x00"s, "is a damaged GIF picture: it ends before it gives its size"},
      // Logical screen 0 x 0, no colour table, then the end.
      {"empty.gif", std::string("GIF89a\0\0\0\0\0\0\0;", 14), "is a damaged GIF picture: it claims a size of 0 x 0 pixels"},
      {"no image yet.gif", ts::gifClaiming(0, 0, 1, 1, 1, 1).substr(0, 20), "is a damaged GIF picture: it ends before it gives its size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = tmp.write(c.name, c.bytes);
    std::string why = "unset";
    const std::optional<PictureSize> size = pictureSizeOf(file, &why);
    EXPECT_EQ(why, c.why);
    if (!c.why.empty() || c.width == 0) {
      EXPECT_FALSE(size);
      continue;
    }
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
}

TEST_F(PictureHeaders, ThousandsOfMegabytesOfTextBeforeThePixelAreNeverUnpacked) {
  // 200 compressed texts of 8 MB each, zTXt and iTXt alike: 1.6 GB to a reader that unpacks them
  // before it gives the size, from a file of under 2 MB.
  const std::string png = ts::pngOfTexts(200, 7900000);
  ASSERT_LT(png.size(), size_t(2) << 20);
  const auto file = tmp.write("texts.png", png);
  const long before = ts::peakKilobytes();
  std::string why;
  const std::optional<PictureSize> size = Picture::sizeOfFile(file, &why);
  ASSERT_TRUE(size) << why;
  EXPECT_EQ(size->width, 1);
  EXPECT_EQ(size->height, 1);
  EXPECT_LT(ts::peakKilobytes() - before, 16 * 1024) << "kilobytes more at the peak";
}

TEST_F(PictureHeaders, SegmentsBeforeTheFrameAreSteppedOverUnread) {
  // 4.5 MB of extended XMP before the frame, as phones write it: what is read is a small piece where
  // each segment starts, not the segments.
  const auto file = tmp.write("portrait.jpg", jpeg(240, 160, false, repeated(kExtendedXmp, 70)));
  const uint64_t before = bytesRead();
  std::string why;
  const std::optional<PictureSize> size = pictureSizeOf(file, &why);
  const uint64_t read = bytesRead() - before;
  ASSERT_TRUE(size) << why;
  EXPECT_EQ(size->width, 240);
  EXPECT_LT(read, uint64_t(70 * kHeaderPieceBytes + 64 * 1024)) << "bytes read";
}

// Phones store a photo taken upright as the camera saw it, with an EXIF orientation saying how to
// turn it; browsers show it turned, and so the size the program reads and writes is the turned one.
TEST_F(PictureHeaders, AJpegsOrientationTurnsItsSizeAsBrowsersShowIt) {
  using ts::exifContent;
  using ts::orientationEntry;
  const std::string xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"s);
  const std::string otherEntry = "\x01\x0F\x00\x02\x00\x00\x00\x04" "Cam\0"s;  // Make, an ASCII of 4
  std::string farDirectory = exifContent(orientationEntry(6));
  farDirectory[13] = '\x7F';  // the directory's offset, past the segment
  std::string intoHeader = exifContent(orientationEntry(6));
  intoHeader[13] = '\x04';  // the directory's offset, into the TIFF header
  std::string countPastTheEnd = exifContent(otherEntry + orientationEntry(6));
  countPastTheEnd.replace(14, 2, "\xFF\xFF");  // 65535 entries claimed, two there: the second is read
  std::string looped = exifContent(otherEntry + orientationEntry(3));
  looped.replace(looped.size() - 4, 4, "\0\0\0\x08"s);  // the next directory is this one
  struct Case {
    std::string name, segments;
    int orientation;
  } cases[] = {
      {"no exif", "", 1},
      {"after xmp", xmp + segment(0xE1, exifContent(otherEntry + orientationEntry(8))), 8},
      {"intel", segment(0xE1, exifContent(orientationEntry(7, false), false)), 7},
      {"count past the end", segment(0xE1, countPastTheEnd), 6},
      {"looped", segment(0xE1, looped), 3},
      // What browsers take for no orientation.
      {"no such orientation", segment(0xE1, exifContent(orientationEntry(9))), 1},
      {"orientation 0", segment(0xE1, exifContent(orientationEntry(0))), 1},
      {"a long", segment(0xE1, exifContent(orientationEntry(6, true, 4))), 1},
      {"two of them", segment(0xE1, exifContent(orientationEntry(6, true, 3, 2))), 1},
      {"byte order of neither", segment(0xE1, "Exif\0\0XX\0*"s + exifContent(orientationEntry(6)).substr(10)), 1},
      {"directory past the end", segment(0xE1, farDirectory), 1},
      {"directory in the header", segment(0xE1, intoHeader), 1},
      {"cut in the entry", segment(0xE1, exifContent(orientationEntry(6)).substr(0, 24)), 1},
      {"cut in the header", segment(0xE1, "Exif\0\0MM\0"s), 1},
      // The first EXIF segment is the one: a second one is not looked at.
      {"second exif", segment(0xE1, exifContent(otherEntry)) + segment(0xE1, exifContent(orientationEntry(6))), 1},
      // Not in an APP1 segment.
      {"in app2", segment(0xE2, exifContent(orientationEntry(6))), 1},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (int orientation = 1; orientation <= 8; ++orientation)
    all.push_back({"orientation " + std::to_string(orientation),
                   segment(0xE1, exifContent(ts::orientationEntry(orientation))), orientation});
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    const auto file = tmp.write("photo.jpg", ts::quartersJpeg(48, 32, c.segments));
    std::string why;
    const std::optional<PictureSize> size = pictureSizeOf(file, &why);
    ASSERT_TRUE(size) << why;
    const bool turned = c.orientation >= 5;
    EXPECT_EQ(size->width, turned ? 32 : 48);
    EXPECT_EQ(size->height, turned ? 48 : 32);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<PictureHeader> header = pictureHeaderOf(fd);
    ::close(fd);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->orientation, c.orientation);
    EXPECT_EQ(header->stored.width, 48);
  }
}
