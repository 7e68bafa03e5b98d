// JPEG, decoded by libjpeg(-turbo) into the memory file: its own RGBA output written straight into
// the rows when the picture is shown as stored, else a band of rows at a time into a small buffer,
// written turned from there.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include "picturedecode/Decoders.h"
#include "platform/Picture.h"
#include "platform/PictureHeader.h"

namespace picturedecode {

namespace {

// The file as libjpeg reads it: a block at a time from where it stands; the segments libjpeg steps
// over (EXIF, a thumbnail, megabytes of XMP) are stepped over by their lengths, never read.
struct Source {
  jpeg_source_mgr pub;
  int fd;
  uint64_t at;    // where the next block is read
  uint64_t size;  // the file's size as it was opened
  bool failed;    // a read failed (other than at the end)
  JOCTET block[1 << 16];
};

void startSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<Source*>(cinfo->src);
  ssize_t got = 0;
  if (source->at < source->size) {
    do {
      got = ::pread(source->fd, source->block, sizeof source->block, static_cast<off_t>(source->at));
    } while (got < 0 && errno == EINTR);
    if (got < 0) source->failed = true;
  }
  if (got <= 0) {
    // A picture cut short ends where it stops, the rest grey, as libjpeg's own sources have it.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->block[0] = 0xFF;
    source->block[1] = JPEG_EOI;
    got = 2;
  } else {
    source->at += uint64_t(got);
  }
  source->pub.next_input_byte = source->block;
  source->pub.bytes_in_buffer = size_t(got);
  return TRUE;
}

void skipSource(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* source = reinterpret_cast<Source*>(cinfo->src);
  if (size_t(count) <= source->pub.bytes_in_buffer) {
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= size_t(count);
    return;
  }
  source->at = std::min(source->size, source->at + (uint64_t(count) - source->pub.bytes_in_buffer));
  source->pub.bytes_in_buffer = 0;
}

void endSource(j_decompress_ptr) {}

// libjpeg's errors end its work by a jump back into decodeInto; its warnings (a damaged stretch of
// data, a file cut short) are its business alone, as they are for every viewer.
struct Errors {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->back, 1); }
void sayNothing(j_common_ptr) {}

// Everything a decode changes that is looked at after libjpeg's jump: in memory, not in registers.
struct Decode {
  jpeg_decompress_struct cinfo;
  Errors errors;
  Source source;
  int width, height;  // as stored, once the header is read
  bool tooLarge;      // more pixels than the program shows
  int sinkError;      // the memory file could not be sized or mapped
};

// CMYK as Adobe writes it (inverted), made RGB as Qt's reader makes it, in place.
void cmykToRgba(unsigned char* row, int width) {
  for (int x = 0; x < width; ++x, row += 4) {
    const unsigned k = row[3];
    row[0] = static_cast<unsigned char>(k * row[0] / 255);
    row[1] = static_cast<unsigned char>(k * row[1] / 255);
    row[2] = static_cast<unsigned char>(k * row[2] / 255);
    row[3] = 255;
  }
}

// True when the picture is in the sink. Holds nothing but plain data: libjpeg's errors jump back
// to the setjmp below, past nothing that would have to be destroyed.
bool decodeInto(Decode& d, PixelSink& sink, int orientation, uint64_t dataBytes) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  cinfo.err = jpeg_std_error(&d.errors.pub);
  d.errors.pub.error_exit = jumpBack;
  d.errors.pub.output_message = sayNothing;
  if (setjmp(d.errors.back)) return false;
  jpeg_create_decompress(&cinfo);
  d.source.pub.init_source = startSource;
  d.source.pub.fill_input_buffer = fillSource;
  d.source.pub.skip_input_data = skipSource;
  d.source.pub.resync_to_restart = jpeg_resync_to_restart;
  d.source.pub.term_source = endSource;
  cinfo.src = &d.source.pub;

  jpeg_read_header(&cinfo, TRUE);
  d.width = int(cinfo.image_width);
  d.height = int(cinfo.image_height);
  const bool onItsSide = fw::turnsOnItsSide(orientation);
  sizeKnown(onItsSide ? d.height : d.width, onItsSide ? d.width : d.height);
  const uint64_t pixels = uint64_t(d.width) * uint64_t(d.height);
  if (pixels > uint64_t(fw::kMostPicturePixels)) {
    d.tooLarge = true;
    return false;
  }
  // What the decoder may hold beside the pixels; a progressive picture's coefficients past it are
  // refused by libjpeg (it has no backing store) as a picture too large to decode.
  const uint64_t pictureBytes = pixels * 4;
  cinfo.mem->max_memory_to_use = long(dataBytes > pictureBytes ? dataBytes - pictureBytes : 1);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (int(cinfo.output_width) != d.width || int(cinfo.output_height) != d.height || cinfo.output_components != 4)
    ERREXIT(&cinfo, JERR_BAD_STATE);
  if (!sink.open(d.width, d.height, orientation)) {
    d.sinkError = errno != 0 ? errno : EIO;
    return false;
  }
  const size_t stride = size_t(d.width) * 4;
  const int band = std::min(sink.turned() ? PixelSink::bandRows(d.width) : 16, d.height);
  auto* rows = static_cast<JSAMPROW*>((*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                                  sizeof(JSAMPROW) * size_t(band)));
  unsigned char* buffer = nullptr;
  if (sink.turned()) {
    buffer = static_cast<unsigned char*>(
        (*cinfo.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, stride * size_t(band)));
    for (int i = 0; i < band; ++i) rows[i] = buffer + size_t(i) * stride;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const int top = int(cinfo.output_scanline);
    const int want = std::min(band, d.height - top);
    if (!sink.turned())
      for (int i = 0; i < want; ++i) rows[i] = sink.row(top + i);  // libjpeg writes the shown rows itself
    int have = 0;
    while (have < want) {
      const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows + have, JDIMENSION(want - have));
      if (got == 0) ERREXIT(&cinfo, JERR_BAD_STATE);  // never, with a source that does not suspend
      have += int(got);
    }
    if (cmyk)
      for (int i = 0; i < have; ++i) cmykToRgba(rows[i], d.width);
    if (sink.turned()) sink.put(buffer, stride, top, have);
  }
  // Whatever follows the picture's last scan is left unread.
  return true;
}

}  // namespace

Outcome decodeJpeg(int fd, PixelSink& sink, int orientation, uint64_t dataBytes) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return {Outcome::Kind::Unreadable, 0, 0, errno};
  // The decode's state is large (a block of the file) and plain: it lives on the heap, zeroed.
  auto* d = new Decode{};
  d->source.fd = fd;
  d->source.size = file.st_size > 0 ? uint64_t(file.st_size) : 0;
  const bool decoded = decodeInto(*d, sink, orientation, dataBytes);
  const int code = d->errors.pub.msg_code;
  const bool onItsSide = fw::turnsOnItsSide(orientation);
  const int shownWidth = onItsSide ? d->height : d->width, shownHeight = onItsSide ? d->width : d->height;
  Outcome outcome;
  if (decoded) {
    outcome = {Outcome::Kind::Decoded, shownWidth, shownHeight, 0};
  } else if (d->tooLarge || code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
    outcome = {Outcome::Kind::TooLarge, shownWidth, shownHeight, 0};
  } else if (d->sinkError != 0) {
    const bool tooLarge = d->sinkError == EFBIG || d->sinkError == ENOMEM;
    outcome = {tooLarge ? Outcome::Kind::TooLarge : Outcome::Kind::Unreadable, shownWidth, shownHeight, d->sinkError};
  } else {
    outcome = {Outcome::Kind::Damaged, 0, 0, 0};
  }
  // A read that failed is no damage of the picture's.
  if (d->source.failed && outcome.kind != Outcome::Kind::TooLarge) outcome = {Outcome::Kind::Unreadable, 0, 0, EIO};
  jpeg_destroy_decompress(&d->cinfo);
  delete d;
  return outcome;
}

}  // namespace picturedecode
