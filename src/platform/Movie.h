#pragma once
// Movies: the size of the picture a movie file shows. The movie reader can spin for ever or crash on
// a crafted file, so it never runs in the program: a short-lived helper (tessary-movie-size, beside
// the program) reads the file and is killed when it takes too long.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/LongStep.h"

namespace fw {

struct MovieSize {
  // As the file states them, unchecked; 0 and 0 for a movie with sound alone.
  int64_t width = 0;
  int64_t height = 0;
};

struct MovieRead {
  enum class Outcome {
    Size,        // size holds the picture's size as shown (a movie turned a quarter has its sides swapped)
    NoMovie,     // no movie the reader recognises
    Unreadable,  // the file could not be read; why says why, as readWholeFile says it
    TooLong,     // the reader took longer than the limit and was stopped
    Stopped,     // the person stopped the reading
  };
  Outcome outcome = Outcome::NoMovie;
  MovieSize size;
  std::string why;
};

// Reads the size of the movie at `file` (an absolute path) in the helper, waiting for it as
// `step` says (its `finished` is supplied here).
MovieRead readMovieSize(const std::filesystem::path& file, LongStep step);

// The helper: by default tessary-movie-size in the folder of the running program; tests name
// the one their build made.
void setMovieSizeProgram(const std::filesystem::path& program);
std::filesystem::path movieSizeProgram();

}  // namespace fw
