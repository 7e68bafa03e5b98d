// PNG, decoded by libpng's progressive reader straight into the memory file as RGBA, row by row:
// the file is handed to it a block at a time, and the handing stops once the picture's last row is
// in, so that image data past the rows (a 1 x 1 picture whose data unpacks to gigabytes) is never
// unpacked, nor read.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "picturedecode/Decoders.h"
#include "platform/Picture.h"

namespace picturedecode {

namespace {

uint32_t bigEndian32(const unsigned char* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// The file, read a block at a time.
class Blocks {
public:
  explicit Blocks(int fd) : fd_(fd) {}
  // The bytes from `at` that the block holds (reading the block there first when it holds none):
  // none at the file's end, or when reading failed.
  const unsigned char* at(uint64_t at, size_t& count) {
    if (at < start_ || at >= start_ + have_) {
      start_ = at;
      have_ = 0;
      ssize_t got = 0;
      do {
        got = ::pread(fd_, block_, sizeof block_, static_cast<off_t>(at));
      } while (got < 0 && errno == EINTR);
      if (got < 0) failed_ = true;
      if (got > 0) have_ = size_t(got);
    }
    count = size_t(start_ + have_ - at);
    return block_ + (at - start_);
  }
  // Up to `count` bytes from `at` into `out`; fewer at the file's end.
  size_t copy(uint64_t at, size_t count, unsigned char* out) {
    size_t done = 0;
    while (done < count) {
      size_t have = 0;
      const unsigned char* bytes = this->at(at + done, have);
      if (have == 0) break;
      const size_t take = std::min(have, count - done);
      std::memcpy(out + done, bytes, take);
      done += take;
    }
    return done;
  }
  bool failed() const { return failed_; }

private:
  int fd_;
  unsigned char block_[1 << 16];
  uint64_t start_ = 0;
  size_t have_ = 0;
  bool failed_ = false;
};

// What the reader's callbacks change, looked at after libpng's jump: in memory, not in registers.
struct Decode {
  PixelSink* sink = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int width = 0, height = 0;
  int lastPass = 0;       // the last pass of the interlacing that holds pixels (0 without)
  bool tooLarge = false;  // more pixels than the program shows
  int sinkError = 0;      // the memory file could not be sized or mapped
  bool memory = false;    // libpng or zlib ran out of memory
  bool complete = false;  // every row is in
  bool ended = false;     // the reader came to the file's end chunk (the rows may still be short)
};

Decode& decodeOf(png_structp png) { return *static_cast<Decode*>(png_get_progressive_ptr(png)); }

// libpng (and zlib beneath it) say that memory ran out only in their messages.
[[noreturn]] void fault(png_structp png, png_const_charp message) {
  const std::string_view said = message ? message : "";
  if (said.find("memory") != std::string_view::npos || said.find("Memory") != std::string_view::npos)
    static_cast<Decode*>(png_get_error_ptr(png))->memory = true;
  png_longjmp(png, 1);
}
void warning(png_structp, png_const_charp) {}

void infoReady(png_structp png, png_infop info) {
  Decode& d = decodeOf(png);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  d.width = int(width);
  d.height = int(height);
  sizeKnown(d.width, d.height);
  if (uint64_t(width) * height > uint64_t(fw::kMostPicturePixels)) {
    d.tooLarge = true;
    png_error(png, "more pixels than are shown");
  }
  // Every kind as 8-bit RGBA: palettes, grey and fewer bits expanded, a transparent colour made
  // alpha, 16 bits scaled down (rounded, as Qt scales them), alpha added where there is none.
  png_set_expand(png);
  if (depth == 16) png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");
  if (interlace == PNG_INTERLACE_ADAM7) {
    for (int pass = 0; pass < 7; ++pass)
      if (PNG_PASS_COLS(width, pass) != 0 && PNG_PASS_ROWS(height, pass) != 0) d.lastPass = pass;
  }
  if (!d.sink->open(d.width, d.height, 1)) {
    d.sinkError = errno != 0 ? errno : EIO;
    png_error(png, "the pixels cannot be handed over");
  }
}

void rowReady(png_structp png, png_bytep row, png_uint_32 y, int pass) {
  Decode& d = decodeOf(png);
  if (y >= png_uint_32(d.height)) png_error(png, "a row past the picture");
  // Rows of the passes before the last are combined with what is there, as libpng has it.
  png_progressive_combine_row(png, d.sink->row(int(y)), row);
  // The reader is handed no more once this piece is through: libpng unpacks no more than a row past
  // the rows (it takes more for data it does not expect, and stops).
  if (pass == d.lastPass && y + 1 == png_uint_32(d.height)) d.complete = true;
}

void endReached(png_structp png, png_infop) { decodeOf(png).ended = true; }

// The chunks the reader is given: the critical ones (an unknown one is a fault of the file's, as
// libpng finds) and the transparency, which makes alpha. The rest are stepped over by their lengths
// unread: texts that unpack to gigabytes, profiles and other data that change nothing shown.
bool given(const unsigned char* type) { return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0; }

// Hands the reader the file's bytes [from, from + count), a block at a time, until its rows are all
// in. False at the file's end.
bool hand(Decode& d, Blocks& blocks, uint64_t from, uint64_t count) {
  while (count > 0 && !d.complete) {
    size_t have = 0;
    const unsigned char* bytes = blocks.at(from, have);
    if (have == 0) return false;
    const size_t take = size_t(std::min<uint64_t>(have, count));
    png_process_data(d.png, d.info, const_cast<png_bytep>(bytes), take);
    from += take;
    count -= take;
  }
  return true;
}

// True when the reader took the file without a fault (`d` says whether its rows are all in: libpng
// lets data that stops unpacking end the rows early, with a warning). Holds nothing but plain
// data: libpng's errors jump back to the setjmp below.
bool decodeInto(Decode& d, Blocks& blocks) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_progressive_read_fn(d.png, &d, infoReady, rowReady, endReached);
  if (!hand(d, blocks, 0, 8)) return false;  // the signature
  uint64_t at = 8;
  bool first = true;
  while (!d.complete && !d.ended) {
    unsigned char head[8];  // the chunk's length and type
    const size_t got = blocks.copy(at, sizeof head, head);
    if (got < sizeof head) return false;
    const uint64_t chunk = 12 + uint64_t(bigEndian32(head));  // length, type, data, CRC
    // The first chunk is always given, so that a file is never made valid by what is left out.
    if (first || given(head + 4)) {
      if (!hand(d, blocks, at, chunk)) return false;
    }
    first = false;
    at += chunk;
  }
  return true;
}

}  // namespace

Outcome decodePng(int fd, PixelSink& sink) {
  auto* d = new Decode{};
  auto* blocks = new Blocks(fd);
  d->sink = &sink;
  d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, fault, warning);
  if (d->png) d->info = png_create_info_struct(d->png);
  Outcome outcome;
  if (!d->png || !d->info) {
    outcome = {Outcome::Kind::TooLarge, 0, 0, 0};
  } else {
    const bool read = decodeInto(*d, *blocks);
    if (read && d->complete) {
      outcome = {Outcome::Kind::Decoded, d->width, d->height, 0};
    } else if (d->tooLarge || d->memory) {
      outcome = {Outcome::Kind::TooLarge, d->width, d->height, 0};
    } else if (d->sinkError != 0) {
      const bool tooLarge = d->sinkError == EFBIG || d->sinkError == ENOMEM;
      outcome = {tooLarge ? Outcome::Kind::TooLarge : Outcome::Kind::Unreadable, d->width, d->height, d->sinkError};
    } else if (blocks->failed()) {
      outcome = {Outcome::Kind::Unreadable, 0, 0, EIO};
    } else {
      outcome = {Outcome::Kind::Damaged, 0, 0, 0};
    }
  }
  png_destroy_read_struct(d->png ? &d->png : nullptr, d->info ? &d->info : nullptr, nullptr);
  delete blocks;
  delete d;
  return outcome;
}

}  // namespace picturedecode
