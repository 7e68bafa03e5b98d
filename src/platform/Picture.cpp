/*
 * Holds decoded RGBA pictures and the ways they are made. fromFile hands the file to readPicture
 * and turns its outcome into a why sentence. fromMemory gives the program's own bytes to the
 * installed PictureReader. sizeOfFile reads only the header, either directly or on a separate
 * thread under a LongStep. Resource pictures are kept as copied bytes in a function-static map
 * keyed by number and decoded afresh on each load.
 */
#include "platform/Picture.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "platform/PictureDecoding.h"

namespace fw {

namespace {

// Atomic because a reader's calls may come from any thread; it is null until setPictureReader
// installs one.
std::atomic<const PictureReader*> installedReader{nullptr};

}  // namespace

Picture::Picture(int width, int height, std::vector<unsigned char> rgba)
    : width_(width), height_(height), bytes_(rgba.size()) {
  // bytes_ was taken from rgba before this move. The aliasing pointer points at the vector's data
  // and keeps the vector alive, so both constructors hold their pixels the same way.
  auto owner = std::make_shared<const std::vector<unsigned char>>(std::move(rgba));
  pixels_ = std::shared_ptr<const unsigned char>(owner, owner->data());
}

// bytes_ reads pixels_, which is declared and so initialised before it. It is 0 when pixels is
// null or either side is not positive; 100 x 50 gives 20000.
Picture::Picture(int width, int height, std::shared_ptr<const unsigned char> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)),
      bytes_(pixels_ && width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0) {}

void setPictureReader(const PictureReader* reader) { installedReader = reader; }

Ref<Picture> Picture::fromFile(const std::filesystem::path& file, std::string* why) {
  using Outcome = PictureRead::Outcome;
  PictureRead read = readPicture(std::filesystem::absolute(file));
  if (why) {
    switch (read.outcome) {
      case Outcome::Decoded:
      // An empty why with a nil picture therefore means the file holds no picture at all.
      case Outcome::NoPicture:
        why->clear();
        break;
      case Outcome::Damaged:
        *why = "is a damaged picture";
        break;
      case Outcome::TooLarge:
        *why = "is too large a picture (" + std::to_string(read.size.width) + " x " + std::to_string(read.size.height) +
               " pixels)";
        break;
      case Outcome::TooLong:
      case Outcome::Stopped:
        *why = "took too long to decode";
        break;
      case Outcome::Unreadable:
        *why = read.why;
        break;
    }
  }
  return read.picture;
}

Ref<Picture> Picture::fromMemory(const unsigned char* data, size_t size) {
  const PictureReader* reader = installedReader;
  // Gives nil before any decode when no reader is installed, data is null or size is 0.
  if (!reader || !data || size == 0) return nullptr;
  return reader->decode(data, size);
}

std::optional<PictureSize> Picture::sizeOfFile(const std::filesystem::path& file, std::string* why) {
  // Never the decoder's: some read far more than the header before they know the size (every
  // compressed text of a PNG unpacked first), on whatever thread asks.
  return pictureSizeOf(file, why);
}

PictureSizeLook Picture::sizeOfFile(const std::filesystem::path& file, LongStep step) {
  using Outcome = PictureSizeLook::Outcome;
  // Shared with the thread that looks, which a stop leaves to end by itself.
  auto made = std::make_shared<PictureSizeLook>();
  StepEnd end = StepEnd::Done;
  try {
    // made is shared and file copied, so a thread left running after a stop writes only into its
    // own copies.
    end = waitForStepApart(std::move(step), [made, file](const std::atomic<bool>&) {
      std::error_code error;
      if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        made->outcome = Outcome::Missing;
      } else if (const std::optional<PictureSize> size = sizeOfFile(file, &made->why)) {
        made->outcome = Outcome::Size;
        made->size = *size;
      }
    });
  } catch (const std::system_error& e) {
    made->why = "cannot be read (" + e.code().message() + ")";
    return *made;
  }
  // On a stop or timeout a fresh look is returned, never made, which the thread may still be
  // writing.
  if (end == StepEnd::Done) return *made;
  PictureSizeLook look;
  look.outcome = end == StepEnd::Stopped ? Outcome::Stopped : Outcome::TooLong;
  return look;
}

namespace {
std::map<int, std::vector<unsigned char>>& resources() {
  static std::map<int, std::vector<unsigned char>> pictures;
  return pictures;
}
}  // namespace

void registerResourcePicture(int number, const unsigned char* data, size_t size) {
  // A number registered again replaces its earlier bytes.
  resources()[number].assign(data, data + size);
}

Ref<Picture> loadResourcePicture(int number) {
  const auto it = resources().find(number);
  if (it == resources().end()) return nullptr;
  // Decoded on every call, so each caller gets a Picture of its own.
  return Picture::fromMemory(it->second.data(), it->second.size());
}

}  // namespace fw
