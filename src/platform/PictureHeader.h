#pragma once
// What a picture file says of itself in its first bytes: which of the kinds the program takes it is
// (PNG, JPEG, GIF), the size it states and, for a JPEG, how its pixels are to be turned to be shown,
// read from the header alone. Nothing is unpacked and only a bounded part of the file is read, so a
// file made to hurt costs no more than a good one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace fw {

struct PictureSize {
  int width = 0;
  int height = 0;
};

enum class PictureFormat { Unknown, Png, Jpeg, Gif };

// How stored pixels are turned to be shown, numbered as EXIF numbers it (and browsers follow it):
// 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored
// about the diagonal from the top left, 6 turned a quarter clockwise, 7 mirrored about the other
// diagonal, 8 turned a quarter anticlockwise. From 5 on, the shown picture's sides are swapped.
inline bool turnsOnItsSide(int orientation) { return orientation >= 5 && orientation <= 8; }

struct PictureHeader {
  PictureFormat format = PictureFormat::Unknown;
  PictureSize stored;   // as the pixels are stored
  int orientation = 1;  // 1..8; other than 1 only where a JPEG's EXIF says so
  // The size as the picture is shown.
  PictureSize shown() const {
    return turnsOnItsSide(orientation) ? PictureSize{stored.height, stored.width} : stored;
  }
};

// How many first bytes name a format: pictureFormatOf needs no more.
inline constexpr size_t kPictureSignatureBytes = 8;

// The format the file's first bytes name (PNG, JPEG and GIF signatures only); Unknown for anything else.
PictureFormat pictureFormatOf(std::span<const unsigned char> firstBytes);

// What a size read looks through at most: 64 pieces of 4 KB (256 KB), where it reads on byte after
// byte (junk between a JPEG's segments, a GIF's extensions). A JPEG's size comes after segments of
// any kind, which are stepped over by their lengths without being read (a piece is read where each
// begins, its marker and length, and the one segment of EXIF whole): those steps are bounded by
// their number, no more than 1024 segments, and by the end of the file as reading finds it.
inline constexpr size_t kHeaderPieceBytes = 4096;
inline constexpr int kMostHeaderPieces = 64;
inline constexpr int kMostJpegSegments = 1024;

// The size the file states for its picture as it is shown: PNG's first chunk (IHDR), GIF's logical
// screen (or, where that says 0, the first image's extent, as decoders take it), JPEG's
// start-of-frame, its sides swapped where the JPEG's EXIF turns it a quarter.
// None when the file cannot be read, `why` then saying why as readWholeFile says it ("cannot be
// read (Permission denied)", "is a folder"); when it is no PNG, JPEG or GIF, `why` then empty; and
// when it is one but gives no size a picture can have, `why` then saying so as the end of a
// sentence about the file ("is a damaged PNG picture: it claims a size of 0 x 0 pixels").
std::optional<PictureSize> pictureSizeOf(const std::filesystem::path& file, std::string* why = nullptr);
// The same read of a file already open for reading (from its start, whatever its offset), with the
// format, the stored size and the orientation apart.
std::optional<PictureHeader> pictureHeaderOf(int fd, std::string* why = nullptr);

}  // namespace fw
