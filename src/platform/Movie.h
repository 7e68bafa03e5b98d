#pragma once
// Movies: the size of the picture a movie file shows, read by MediaInfoLib.
#include <filesystem>
#include <optional>

namespace fw {

struct MovieSize {
  int width = 0;   // 0 and 0 for a movie with sound alone
  int height = 0;
};

// The picture's size as the movie is shown: a movie turned a quarter (90 or 270 degrees) has its
// width and height swapped. None when the file cannot be read or is no movie the reader recognises,
// and for anything that is not an absolute path.
std::optional<MovieSize> movieSizeOfFile(const std::filesystem::path& file);

}  // namespace fw
