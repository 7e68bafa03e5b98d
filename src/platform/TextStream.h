#pragma once
// Text files, read line by line and written safely.
//
// Lines read end at CR, LF or CR LF alike, since pages come from every kind of editor; lines
// written end with CR, on every platform.
//
// Written files never end up half-written: the text goes to a temporary file beside the target,
// which replaces the target only once every byte is on disk.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Encoding.h"
#include "platform/LongStep.h"
#include "platform/Ref.h"

namespace fw {

// The most bytes a text file read whole (a page, a clip) may hold: 128 MB. A file of /proc, /sys or
// a FUSE mount is a regular file too, and may never end (/proc/self/pagemap goes on for hundreds of
// gigabytes), or be larger than memory: without a bound its reading held the window until memory
// ran out. The largest page a person edits is some megabytes. A page goes into the editors in
// pieces the window answers between, but the editors' whole-page steps around them (colour coding
// the body, the view's paragraphs) grow with the page: at 128 MB of short lines each takes well
// under a second (bench/OpeningBench.cpp), at 512 MB some seconds, unpainted. The editors hold a
// page several times over (the characters, their colours, the view's copy), about 13 times its
// size for short lines, so 128 MB already takes 1.7 GB to edit.
inline constexpr size_t kDefaultReadLimitBytes = size_t(128) << 20;
// The bound in force: kDefaultReadLimitBytes, unless a test has set one of its own.
size_t readLimitBytes();
void setReadLimitBytes(size_t bytes);
// The bound as a refusal names it: "512 MB", "64 KB", "1000 bytes".
std::string readLimitText();

// All the bytes of a file; nothing when it cannot be read (missing, a folder, no permission, larger
// than readLimitBytes()). Only regular files, or links to them, are read: reading a named pipe waits
// for a writer that may never come, and a device or a socket holds no document. A file is refused as
// too large by the size it states before anything is read, and by what it gives whatever size it
// states, once it goes past the bound. The bytes held never exceed the bound by more than a page,
// also for a file that gives more than it stated (one that grows while it is read is read as it
// comes). The room grows as the bytes come, never ahead to the size a file states. `why`, when given, then says why, as the end of a sentence about
// the file: "is a folder", "is a named pipe, not a file", "cannot be read (...)", "is larger than
// 128 MB: text files of up to 128 MB are read".
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::string* why = nullptr);

// What reading a file whole as a long step came to.
struct WholeFileRead {
  enum class Outcome {
    Read,        // bytes holds the file
    Unreadable,  // why says why, as readWholeFile says it
    Stopped,     // the person stopped it
    TooLong,     // reading took longer than the step's limit and was given up
  };
  Outcome outcome = Outcome::Unreadable;
  std::string bytes;
  std::string why;
};

// The same read on a thread of its own while the window's thread waits for it as `step` says (its
// `finished` is supplied here): the windows are painted meanwhile, and a stop or the limit ends the
// wait at once. The reading thread gives up at its next piece and lets go of what it held; a read
// that the file system never answers holds only that thread.
WholeFileRead readWholeFile(const std::filesystem::path& file, LongStep step);
// What a caller makes of the bytes of a file read as a long step, done on the reading thread once
// they are read whole: turning them into text, splitting them into a page's parts. It takes them
// (they are what the read then gives) and should give up soon once `stop` is set. Room the system
// will not give (std::bad_alloc) ends the read as a file that cannot be read.
using AfterRead = std::function<void(std::string& bytes, const std::atomic<bool>& stop)>;
// The same read, with `after` part of it: stopped, and waited for, as the reading is.
WholeFileRead readWholeFile(const std::filesystem::path& file, LongStep step, AfterRead after);
// For tests, a slow disk: called on the reading thread before each piece that a read as a long
// step reads (what it waits for, the reading waits for). Taken as a read begins.
void setBeforeEachPiece(std::function<void()> wait);
// The same file read in pieces of at most `pieceBytes`, each handed to `take` in file order, so that
// a file of a hundred megabytes is gone through without ever being held whole. False, with `why`
// said the same way, when it cannot be read; a read that fails part way has handed on the pieces
// before it.
bool readFileInPieces(const std::filesystem::path& file, size_t pieceBytes,
                      const std::function<void(std::string_view piece)>& take, std::string* why = nullptr);
// The same file opened for reading, under the same rules: its descriptor (the caller closes it), or
// -1 with the reason in `why`, said the same way.
int openToRead(const std::filesystem::path& file, std::string* why = nullptr);

class TextInputStream {
public:
  // Nil when the file cannot be read (missing, a folder, no permission).
  static Ref<TextInputStream> Open(const std::filesystem::path& file);
  // A stream over bytes already in memory, read as a file would be.
  explicit TextInputStream(std::string bytes) : bytes_(std::move(bytes)) {}

  // What the bytes are decoded from; nullptr is the system default. Set it before reading.
  const TextEncoding* Encoding = nullptr;

  // The next line without its end; "" at the end of the file.
  std::string ReadLine();
  // Named so because EOF is a macro of the C library.
  bool EndOfFile() const { return pos_ >= bytes_.size(); }
  // The rest of the file, line ends as they are.
  std::string ReadAll();
  void Close();

  // Bytes the encoding has no character for are read as U+FFFD and never dropped; these tell
  // whether that happened, and where the first such byte sits in the file.
  bool decodeFailed() const { return badByteOffset_ >= 0; }
  long long badByteOffset() const { return badByteOffset_; }

private:
  std::string decode(size_t from, size_t to);

  std::string bytes_;
  size_t pos_ = 0;
  long long badByteOffset_ = -1;
};

// A file that is there and may not be written: no write permission for this user, or no write bit
// at all. Saving refuses to replace it.
bool isLockedFile(const std::filesystem::path& file);

class TextOutputStream {
public:
  // What a save to a symbolic link writes: the file the link points to, keeping the link (a page
  // kept in one place and linked from another), or a new file in place of the link.
  enum class AtALink { WriteItsFile, ReplaceIt };
  // Replaces the file on Close. Nil when the target is a folder, a file that may not be written
  // (errno is then EACCES), or no temporary file can be made beside it. Temporaries that killed
  // saves left in the target's folder are removed first (see Temporaries.h).
  static Ref<TextOutputStream> Create(const std::filesystem::path& file, AtALink atALink = AtALink::WriteItsFile);
  // A stream destroyed without Close leaves the old file as it was: a handler abandoned half-way
  // must not leave a half-written page.
  ~TextOutputStream();
  TextOutputStream(const TextOutputStream&) = delete;
  TextOutputStream& operator=(const TextOutputStream&) = delete;

  // Written byte for byte: text to be saved in another encoding is converted by the caller.
  void Write(std::string_view bytes);
  void WriteLine(std::string_view text);  // plus CR
  // Puts the file in place. False when anything failed on the way, with the reason in
  // errorMessage(); the old file is then left whole and the temporary file removed.
  bool Close();
  const std::string& errorMessage() const { return error_; }
  // The file that Close replaces: the one asked for, or the file its link points to.
  const std::filesystem::path& target() const { return target_; }

private:
  TextOutputStream(std::filesystem::path target, std::filesystem::path temp, int fd, bool replacesLink);
  void flushBuffer();
  void fail(const std::string& what, int error);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_;
  bool replacesLink_;
  std::string buffer_;
  std::string error_;
  bool closed_ = false;
};

}  // namespace fw
