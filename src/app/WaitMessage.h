#pragma once
// Shown while the program waits for a file to be read apart from it (a movie's size, a picture
// being decoded) once the wait is longer than a glance: what it waits for, and Cancel, which stops
// the wait, as Escape does. Nothing else the person does is taken meanwhile.
#include <functional>
#include <string>

#include "app/MessageSheet.h"
#include "platform/LongStep.h"

namespace tessary {

class WaitMessage : public MessageSheet {
public:
  WaitMessage() : MessageSheet("OK", "OK") {}
  static WaitMessage& get() { return fw::accessor<WaitMessage>(); }
};

// How long a file may take to be read before the program gives up on it: a picture or a movie,
// whose header or pixels a reader of its own finds in moments or never.
inline constexpr int64_t kReadLimitMs = 5000;
// A page or a clip, read whole: up to the bound on a text file read whole, which a slow disk takes
// long to give.
inline constexpr int64_t kTextReadLimitMs = 60000;
// What a refusal says of a file whose reading reached that limit.
std::string readTookTooLong(int64_t limitMs = kReadLimitMs);

// One wait for reading the file named `name`: its step (the reader supplies `finished`) shows the
// notice once the wait is slow; the notice goes when this does.
class ReadingWait {
public:
  explicit ReadingWait(const std::string& name, int64_t limitMs = kReadLimitMs);
  ~ReadingWait();
  ReadingWait(const ReadingWait&) = delete;
  ReadingWait& operator=(const ReadingWait&) = delete;

  fw::LongStep step;
};

// For tests: called before each look at the person's input between the pieces an opening takes a
// page into the editors in (what it throws, the taking throws).
void setBeforeEachFillPiece(std::function<void()> before);
const std::function<void()>& beforeEachFillPiece();

}  // namespace tessary
