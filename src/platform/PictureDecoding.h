#pragma once
// Pictures of files, decoded apart from the program: a stranger's picture can make a decoder take
// far more memory than the picture, or long, so decoding runs in a short-lived helper
// (tessary-decode-picture, beside the program) under limits of its own, while the program waits as
// for any long step and kills the helper at a stop or past the limit. The pixels come back in a
// memory file the program made, sealed and mapped read-only: the picture is held once.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/LongStep.h"
#include "platform/Picture.h"

namespace fw {

struct PictureRead {
  enum class Outcome {
    Decoded,     // picture holds it
    NoPicture,   // no JPEG, GIF or PNG picture
    Damaged,     // a JPEG, GIF or PNG picture that cannot be decoded (its size, or its pixels)
    TooLarge,    // a picture of `size`: more pixels than kMostPicturePixels, or more than decoding may take
    Unreadable,  // the file could not be read, or the decoder failed on it; why says why
    TooLong,     // decoding took longer than the limit and was stopped
    Stopped,     // the person stopped it
  };
  Outcome outcome = Outcome::Unreadable;
  Ref<Picture> picture;
  PictureSize size;
  std::string why;
};

// Decodes the picture at `file` (an absolute path) in the helper, waiting for it as `step` says
// (its `finished` is supplied here). The file is opened and looked at, the helper started and
// waited for on a thread of the read's own (waitForStepApart): a folder whose opening or reads
// stall holds only that thread.
PictureRead readPicture(const std::filesystem::path& file, LongStep step);
// The same, waiting without a window to keep going (the framework's own reads): up to limitMs.
PictureRead readPicture(const std::filesystem::path& file, int64_t limitMs = 5000);

// Starts decoding the pictures at `files` (absolute paths) ahead of their reads: for the pictures
// named as the program starts, decoded while it builds its windows. Nothing of them is read on the
// calling thread: a thread of the early decodes' own reads each header in turn and starts the
// helper on a JPEG, GIF or PNG within kMostPicturePixels, no more than two. The first read of such
// a file takes its decode over however far it has come (a read that comes before the decode has
// begun makes its own), and shows it only when the file was unchanged from before the decode began
// until after it ended, and since; otherwise it decodes the file anew.
void startPicturesEarly(const std::vector<std::filesystem::path>& files);
// Whether `file` (absolute) is decoded early: its header told of a picture the helper now decodes,
// or has decoded. Its read then waits on the window's loop without holding it.
bool decodingEarly(const std::filesystem::path& file);
// Ends the decodes started early that no read has taken over: once this returns, none of their
// helpers runs (but one caught in a read the system does not break off, killed and left to end).
void dropEarlyPictures();

// The helper: by default tessary-decode-picture in the folder of the running program; tests name
// the one their build made.
void setPictureProgram(const std::filesystem::path& program);

}  // namespace fw
