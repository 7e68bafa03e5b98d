/*
 * Reads the picture size of a movie by running a separate helper program on the file and parsing
 * its one-line answer. readMovieSize first asks helperMayRead, starts a HelperChild with the
 * program and the file as arguments, then hands the child's poll to waitForStep. The answer is
 * parsed only once the wait ends Done. setMovieSizeProgram and movieSizeProgram store and fetch
 * the helper's path under kProgram.
 */
#include "platform/Movie.h"

#include <unistd.h>

#include <charconv>
#include <system_error>

#include "platform/Helper.h"

namespace fw {

namespace {

const char* const kProgram = "tessary-movie-size";

std::string systemMessage(int error) { return std::generic_category().message(error); }

// "WIDTH HEIGHT" or "none", as the helper prints it.
bool parseAnswer(const std::string& text, MovieRead& read) {
  // Only this exact text means no movie; anything else must be a size line.
  if (text == "none\n") {
    read.outcome = MovieRead::Outcome::NoMovie;
    return true;
  }
  const char* p = text.data();
  const char* end = p + text.size();
  int64_t width = 0, height = 0;
  auto [afterWidth, e1] = std::from_chars(p, end, width);
  // The width must stop at a single space: "1920 1080\n" stops at the ' ' with width 1920.
  if (e1 != std::errc() || afterWidth == end || *afterWidth != ' ') return false;
  auto [afterHeight, e2] = std::from_chars(afterWidth + 1, end, height);
  // The newline must be the last byte, so "1920 1080" and "1920 1080\nx" both fail.
  if (e2 != std::errc() || afterHeight + 1 != end || *afterHeight != '\n') return false;
  read.outcome = MovieRead::Outcome::Size;
  read.size = {width, height};
  return true;
}

}  // namespace

void setMovieSizeProgram(const std::filesystem::path& program) { setHelperProgram(kProgram, program); }

std::filesystem::path movieSizeProgram() { return helperProgram(kProgram); }

MovieRead readMovieSize(const std::filesystem::path& file, LongStep step) {
  MovieRead read;
  // Starting as Unreadable lets each early return below report Unreadable with why already set.
  read.outcome = MovieRead::Outcome::Unreadable;
  if (!helperMayRead(file, read.why)) return read;

  HelperChild child;
  const std::string program = movieSizeProgram().string();
  if (int error = 0; !child.start({program, file.string()}, -1, error)) {
    // Said as a sentence about the movie, though it is the reader that is missing.
    read.why = "cannot be read (the movie reader " + program + " could not start: " + systemMessage(error) + ")";
    return read;
  }
  // The lambda captures child by reference, so it is valid only while child lives in this
  // function.
  step.finished = [&child](int waitMs) { return child.finished(waitMs); };
  switch (waitForStep(step)) {
    case StepEnd::Done:
      break;
    case StepEnd::Stopped:
      read.outcome = MovieRead::Outcome::Stopped;
      return read;
    case StepEnd::TooLong:
      read.outcome = MovieRead::Outcome::TooLong;
      return read;
  }
  // A child that ended badly or printed something unparsable overrides whatever parseAnswer set.
  if (!child.endedWell() || !parseAnswer(child.answer(), read)) {
    // The reader crashed on it, or said something that is no answer.
    read.outcome = MovieRead::Outcome::Unreadable;
    read.why = "cannot be read (the movie reader failed on it)";
  }
  return read;
}

}  // namespace fw
