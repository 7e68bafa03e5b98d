#include "platform/Movie.h"

#include <MediaInfo/MediaInfo.h>

#include <cmath>
#include <string>

#include "platform/Strings.h"

namespace fw {

namespace {

using MediaInfoLib::MediaInfo;
using MediaInfoLib::String;

String wide(const std::string& utf8) {
  const std::u32string chars = toUtf32(utf8);
  return String(chars.begin(), chars.end());
}

std::string narrow(const String& text) { return toUtf8(std::u32string(text.begin(), text.end())); }

std::string field(MediaInfo& info, MediaInfoLib::stream_t stream, const char* name) {
  return narrow(info.Get(stream, 0, wide(name)));
}

}  // namespace

std::optional<MovieSize> movieSizeOfFile(const std::filesystem::path& file) {
  // The reader also takes addresses of the net; only a file of this machine is ever handed to it.
  if (!file.is_absolute()) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  MediaInfo info;
  // Open answers yes for nearly any file; what counts is whether it recognised a format with a
  // picture or sound in it.
  if (info.Open(wide(file.string())) == 0) return std::nullopt;
  const size_t pictures = info.Count_Get(MediaInfoLib::Stream_Video);
  const size_t sounds = info.Count_Get(MediaInfoLib::Stream_Audio);
  std::optional<MovieSize> size;
  if (pictures > 0) {
    const double width = Val(field(info, MediaInfoLib::Stream_Video, "Width"));
    const double height = Val(field(info, MediaInfoLib::Stream_Video, "Height"));
    const double turn = std::fmod(std::fabs(Val(field(info, MediaInfoLib::Stream_Video, "Rotation"))), 180.0);
    if (width > 0 && height > 0) {
      size = MovieSize{CLong(width), CLong(height)};
      if (std::fabs(turn - 90.0) < 1.0) std::swap(size->width, size->height);
    }
  } else if (sounds > 0) {
    size = MovieSize{};
  }
  info.Close();
  return size;
}

}  // namespace fw
