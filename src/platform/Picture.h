#pragma once
// Pictures: decoded images held as 8-bit RGBA rows, top row first. The model decodes none itself:
// pictures of files are decoded by a helper program (platform/PictureDecoding.h), the program's own
// pictures by the reader the desktop binding supplies.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/LongStep.h"
#include "platform/PictureHeader.h"
#include "platform/Ref.h"

namespace fw {

// What a look at the size of a picture file as a long step came to.
struct PictureSizeLook {
  enum class Outcome {
    Size,     // size holds the size of the picture as it is shown
    Missing,  // there is nothing by that name
    NoSize,   // no size: why says why, as Picture::sizeOfFile says it (empty: no picture Tessary reads)
    TooLong,  // the look took longer than the step's limit and was given up
    Stopped,  // the person stopped it
  };
  Outcome outcome = Outcome::NoSize;
  PictureSize size;
  std::string why;
};

// The most pixels a picture is decoded with: 256 MB as 8-bit RGBA. The reader refuses more.
inline constexpr int64_t kMostPicturePixels = int64_t(64) << 20;

class Picture {
public:
  Picture(int width, int height, std::vector<unsigned char> rgba);
  // Over pixels that another owns, such as the decoder's own buffer, so that a large picture is
  // held once: `pixels` holds width * height * 4 bytes and keeps them for as long as it lives.
  Picture(int width, int height, std::shared_ptr<const unsigned char> pixels);

  // Nil when the file cannot be read or is no picture Tessary decodes (JPEG, GIF, PNG), decoded
  // apart from the program (platform/PictureDecoding.h) within 5 seconds. `why` then says why as
  // readWholeFile says it ("cannot be read (Permission denied)", "is too large a picture (16000 x
  // 16000 pixels)"), or is empty when the file simply holds no such picture.
  static Ref<Picture> fromFile(const std::filesystem::path& file, std::string* why = nullptr);
  // Pictures of the program's own (its resources), decoded in the program by the installed reader.
  static Ref<Picture> fromMemory(const unsigned char* data, size_t size);
  // The size of the picture in the file as it is shown, read from its header by the program itself
  // (no decoder runs, nothing is unpacked, the file is not read whole): pictureSizeOf, with its `why`.
  static std::optional<PictureSize> sizeOfFile(const std::filesystem::path& file, std::string* why = nullptr);
  // The same look, with whether the file is there at all, on a thread of its own while the window's
  // thread waits for it as `step` says (its `finished` is supplied here): on a folder whose reads
  // stall, the opening of a file can wait for ever as well as its reading.
  static PictureSizeLook sizeOfFile(const std::filesystem::path& file, LongStep step);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 1: white pixels are not drawn, so that icons drawn on white sit on any background.
  int Transparent = 0;
  std::span<const unsigned char> rgba() const { return {pixels_.get(), bytes_}; }
  // The pixels' owner: a view may share it to show them without a copy of its own.
  const std::shared_ptr<const unsigned char>& pixels() const { return pixels_; }

private:
  int width_;
  int height_;
  std::shared_ptr<const unsigned char> pixels_;
  size_t bytes_;
};

// What decodes pictures. Its calls may come from any thread.
class PictureReader {
public:
  virtual ~PictureReader() = default;
  // The picture decoded from bytes of the program's own.
  virtual Ref<Picture> decode(const unsigned char* data, size_t size) const = 0;
};

// The reader the drivers install as they are made (nullptr when they go). Without one, no picture
// can be read.
void setPictureReader(const PictureReader* reader);

// Pictures compiled into the program, known by number.
void registerResourcePicture(int number, const unsigned char* data, size_t size);  // copies the data
// A new Picture each call, so that a caller's Transparent never leaks to another; callers keep the
// one they load. Nil when the number is unknown or its data cannot be decoded.
Ref<Picture> loadResourcePicture(int number);

}  // namespace fw

// Registers the pictures of resources/pictures; generated at build time (cmake/EmbedResources.cmake)
// into the program's library.
void registerEmbeddedPictures();
