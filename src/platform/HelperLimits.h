#pragma once
// What a helper program beside Tessary may take: each helper bounds itself with these first thing in
// its main, before it opens the file a stranger may have made, so that no file can make it grow past
// them, spin on for ever or outlive the program that started it.
#include <cstdint>

namespace fw {

struct HelperLimits {
  // Data the helper may take beyond what it holds as it starts (its libraries' data, and under
  // AddressSanitizer the shadow of the whole address space), in bytes: RLIMIT_DATA, which counts
  // the memory a process can write to and leaves alone the address space Qt reserves and never
  // touches (RLIMIT_AS would refuse that reservation, and Qt's conversions hang under it).
  uint64_t dataBytes = 0;
  // Processor time, in seconds, of all its threads together: RLIMIT_CPU.
  uint64_t cpuSeconds = 0;
  // The largest file it may write (its memory files included), in bytes: RLIMIT_FSIZE.
  uint64_t fileBytes = 0;
};

// The picture decoder: a 64-megapixel progressive JPEG decodes in about 475 MB (Qt's image of 256 MB
// and the decoder's coefficients, 2 bytes a sample, colour at a quarter of the pixels), in 650 MB
// with colour at every pixel; a 64-megapixel PNG of 16 bits a channel in 512 MB. 704 MB leaves room
// for all of them; a progressive CMYK JPEG of 64 megapixels (12 bytes a pixel) is too large.
// Processor time is twice what such a picture takes under the sanitizers, four times without: the
// program's wait gives up after 5 s anyway. Its pixels go out through a memory file of at most 256 MB
// (64 megapixels as RGBA).
inline constexpr HelperLimits kPictureHelperLimits{uint64_t(704) << 20, 20, uint64_t(256) << 20};
// The movie reader reads a file's headers and tables: an ordinary movie's take 10 to 20 MB.
inline constexpr HelperLimits kMovieHelperLimits{uint64_t(128) << 20, 10, 0};

// Applies `limits` to this process, which also ends when the program that started it does (the
// program's start of a child asks for that before the exec, and checks that it still runs; asked
// again here for a helper started otherwise). False, with errno, when one could not be set: the
// helper then stops rather than run unbounded.
bool limitThisHelper(const HelperLimits& limits);

}  // namespace fw
