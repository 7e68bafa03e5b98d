#include "platform/PictureDecoding.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Helper.h"

namespace fw {

namespace {

const char* const kProgram = "tessary-decode-picture";

std::string systemMessage(int error) { return std::generic_category().message(error); }

class MemoryFile {
public:
  MemoryFile() : fd_(::memfd_create("tessary-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {}
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

// "WIDTH HEIGHT\n" after a word of the helper's answer.
bool parseSize(const char* p, const char* end, PictureSize& size) {
  auto [afterWidth, e1] = std::from_chars(p, end, size.width);
  if (e1 != std::errc() || afterWidth == end || *afterWidth != ' ') return false;
  auto [afterHeight, e2] = std::from_chars(afterWidth + 1, end, size.height);
  return e2 == std::errc() && afterHeight + 1 == end && *afterHeight == '\n' && size.width > 0 && size.height > 0;
}

bool parseAnswer(const std::string& text, PictureRead& read) {
  using Outcome = PictureRead::Outcome;
  const auto after = [&text](std::string_view word) -> const char* {
    return text.starts_with(word) ? text.data() + word.size() : nullptr;
  };
  const char* end = text.data() + text.size();
  if (text == "none\n") {
    read.outcome = Outcome::NoPicture;
  } else if (text == "damaged\n") {
    read.outcome = Outcome::Damaged;
  } else if (const char* p = after("picture ")) {
    read.outcome = Outcome::Decoded;
    return parseSize(p, end, read.size);
  } else if (const char* q = after("large ")) {
    read.outcome = Outcome::TooLarge;
    return parseSize(q, end, read.size);
  } else {
    return false;
  }
  return true;
}

// The pixels the helper left in the memory file, once it has ended: its size checked against the
// size it reported (a helper is trusted no further than the program's own pixel limit), sealed so
// that nothing can shrink it under the mapping or write to it, and mapped read-only.
Ref<Picture> mapPixels(int memory, PictureSize size) {
  if (int64_t(size.width) * size.height > kMostPicturePixels) return nullptr;
  const size_t bytes = size_t(size.width) * size_t(size.height) * 4;
  struct stat held {};
  if (::fstat(memory, &held) != 0 || held.st_size < 0 || size_t(held.st_size) != bytes) return nullptr;
  if (::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return nullptr;
  void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, memory, 0);
  if (mapped == MAP_FAILED) return nullptr;
  std::shared_ptr<const unsigned char> pixels(static_cast<const unsigned char*>(mapped), [bytes](const unsigned char* p) {
    ::munmap(const_cast<unsigned char*>(p), bytes);
  });
  return Ref<Picture>::make(size.width, size.height, std::move(pixels));
}

// Which file a path names, and as it was: a decode is shown only for the very file it read, unchanged
// from before the helper opened it until after it ended, and since. A rewrite in place at the same
// size can put the modification time back (cp -p, touch -r, rsync -t); the change time no tool
// sets back, and the write itself changes it too.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const FileIdentity& o) const {
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) &&
           same(changed, o.changed);
  }
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  struct stat held {};
  if (::stat(file.c_str(), &held) != 0) return std::nullopt;
  return FileIdentity{held.st_dev, held.st_ino, held.st_size, held.st_mtim, held.st_ctim};
}

// A helper decoding a picture, with its memory file, and the file as it was before the helper
// opened it.
struct Decoding {
  MemoryFile memory;
  HelperChild child;
  FileIdentity before;
};

// Starts the helper `program` on `file`, found as `before`; nullptr, with `why` said, when it could
// not start.
std::unique_ptr<Decoding> startDecoding(const std::string& program, const std::filesystem::path& file,
                                        const FileIdentity& before, std::string& why) {
  auto decoding = std::make_unique<Decoding>();
  decoding->before = before;
  if (decoding->memory.fd() < 0) {
    why = "cannot be read (" + systemMessage(errno) + ")";
    return nullptr;
  }
  if (int error = 0; !decoding->child.start({program, file.string()}, decoding->memory.fd(), error)) {
    why = "cannot be read (the picture reader " + program + " could not start: " + systemMessage(error) + ")";
    return nullptr;
  }
  return decoding;
}

// A picture named as the program starts, decoded ahead of its read on threads of the early
// decodes' own: its header is read, the helper started and waited for there, so that a file whose
// reads stall holds nothing but those threads.
struct Early {
  enum class Stage {
    Waiting,   // not looked at yet
    Looking,   // its header being read
    Decoding,  // the helper decodes it (a thread of its own waits for it)
    Ended,     // decoded: `decoding` holds the helper's answer, `after` the file as it ended
    Declined,  // not decoded early: no picture to decode, or one too large, or let go
  };
  std::filesystem::path file;
  Stage stage = Stage::Waiting;
  bool dropped = false;  // no read takes it over: whatever runs for it ends
  std::unique_ptr<Decoding> decoding;
  std::optional<FileIdentity> after;
};

struct EarlyDecodes {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::shared_ptr<Early>> waiting;  // named and not yet taken over or dropped
};
// Never destroyed: its threads may still look at it as the program ends.
EarlyDecodes& early() {
  static EarlyDecodes* const decodes = new EarlyDecodes;
  return *decodes;
}
// At most this many at once: each may take the helper's whole limit of memory.
constexpr size_t kMostEarlyDecodes = 2;

void settle(const std::shared_ptr<Early>& e, Early::Stage stage) {
  std::lock_guard lock(early().mutex);
  e->stage = stage;
  early().changed.notify_all();
}

// Waits for the helper of `e` to end, or lets it go once `e` is dropped.
void waitForEarlyDecode(const std::shared_ptr<Early>& e, std::unique_ptr<Decoding> decoding) {
  for (;;) {
    if (decoding->child.finished(20)) break;
    bool dropped;
    {
      std::lock_guard lock(early().mutex);
      dropped = e->dropped;
    }
    if (dropped) {
      decoding->child.stop();
      settle(e, Early::Stage::Declined);
      return;
    }
  }
  std::optional<FileIdentity> after = identityOf(e->file);
  std::lock_guard lock(early().mutex);
  if (!e->dropped) {
    e->decoding = std::move(decoding);
    e->after = after;
  }
  e->stage = e->dropped ? Early::Stage::Declined : Early::Stage::Ended;
  early().changed.notify_all();
}

// The thread that waits for one early decode. Whatever goes wrong here ends only the early decode:
// the read decodes the picture itself, and tells what it finds.
void waitForEarly(std::shared_ptr<Early> e, std::unique_ptr<Decoding> decoding) {
  try {
    waitForEarlyDecode(e, std::move(decoding));
  } catch (...) {
    settle(e, Early::Stage::Declined);
  }
}

// Looks at `e` for an early decode and, when its header says the viewer would decode it, starts its
// helper with a thread of `waits` to wait for it.
void startEarlyDecode(const std::shared_ptr<Early>& e, const std::string& program, std::vector<std::thread>& waits) {
  {
    std::lock_guard lock(early().mutex);
    if (e->dropped || e->stage != Early::Stage::Waiting) return;  // a read took it first
    e->stage = waits.size() < kMostEarlyDecodes ? Early::Stage::Looking : Early::Stage::Declined;
    early().changed.notify_all();
    if (e->stage == Early::Stage::Declined) return;
  }
  // Only a picture the viewer would decode: one within the pixels it shows, by its header (read
  // as the helper may read it: a file, opened without waiting).
  const std::optional<FileIdentity> before = identityOf(e->file);
  const std::optional<PictureSize> size = before ? pictureSizeOf(e->file) : std::nullopt;
  std::unique_ptr<Decoding> decoding;
  std::string why;
  if (size && int64_t(size->width) * size->height <= kMostPicturePixels) {
    std::lock_guard lock(early().mutex);
    if (!e->dropped) decoding = startDecoding(program, e->file, *before, why);
    if (decoding) {
      e->stage = Early::Stage::Decoding;
      early().changed.notify_all();
    }
  }
  if (!decoding) {
    settle(e, Early::Stage::Declined);
    return;
  }
  waits.emplace_back(waitForEarly, e, std::move(decoding));
}

// The thread of the early decodes: looks at each picture in turn and starts its helper, which a
// thread of its own waits for; ends once they have ended. The helpers die with this thread, so it
// outlives them.
void startEarly(std::vector<std::shared_ptr<Early>> named, std::string program) {
  std::vector<std::thread> waits;
  for (const std::shared_ptr<Early>& e : named) {
    try {
      startEarlyDecode(e, program, waits);
    } catch (...) {
      // No room, or no thread to wait for it (its helper went with the arguments): the read decodes
      // it, and tells what it finds; the pictures after it are still looked at.
      settle(e, Early::Stage::Declined);
    }
  }
  for (std::thread& wait : waits) wait.join();
}

// Takes the decode started early for this file, when there is one. One not looked at yet is the
// read's own to make: a file before it whose reads stall must not hold it.
std::shared_ptr<Early> takeEarly(const std::filesystem::path& file) {
  EarlyDecodes& all = early();
  std::lock_guard lock(all.mutex);
  const std::filesystem::path named = file.lexically_normal();
  const auto it = std::find_if(all.waiting.begin(), all.waiting.end(), [&](const auto& e) { return e->file == named; });
  if (it == all.waiting.end()) return nullptr;
  std::shared_ptr<Early> e = *it;
  all.waiting.erase(it);
  if (e->stage == Early::Stage::Waiting || e->stage == Early::Stage::Declined) {
    e->dropped = true;
    return nullptr;
  }
  return e;
}

// Lets go of an early decode the read no longer wants.
struct EarlyHeld {
  std::shared_ptr<Early> early;
  ~EarlyHeld() {
    if (!early) return;
    std::lock_guard lock(fw::early().mutex);
    early->dropped = true;
  }
};

using Wait = std::function<StepEnd(const std::function<bool(int)>& finished)>;

// Waits for the early decode `held` as `wait` says: its decode when it ended well on the file
// unchanged since before it began; nullptr, with `ended` set, when the read must decode it itself
// (Done) or not at all.
std::unique_ptr<Decoding> takeOver(EarlyHeld& held, const std::filesystem::path& file, const Wait& wait, StepEnd& ended) {
  Early& e = *held.early;
  const auto over = [&e] { return e.stage == Early::Stage::Ended || e.stage == Early::Stage::Declined; };
  ended = wait([&](int waitMs) {
    std::unique_lock lock(early().mutex);
    return early().changed.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)), over);
  });
  if (ended != StepEnd::Done) return nullptr;
  std::lock_guard lock(early().mutex);
  if (e.stage != Early::Stage::Ended || !e.decoding) return nullptr;
  std::unique_ptr<Decoding> decoding = std::move(e.decoding);
  const std::optional<FileIdentity> after = e.after;
  held.early.reset();
  // Changed while the helper read it, or since.
  const std::optional<FileIdentity> now = identityOf(file);
  if (!after || !(*after == decoding->before) || !now || !(*now == decoding->before)) return nullptr;
  return decoding;
}

// How many times a read decodes a file that changes while the helper reads it, before it gives up.
constexpr int kMostDecodes = 3;

// Decodes `file` in the helper `program`, waiting for it as `wait` says.
PictureRead decode(const std::filesystem::path& file, const std::string& program, const Wait& wait) {
  using Outcome = PictureRead::Outcome;
  PictureRead read;
  read.outcome = Outcome::Unreadable;
  if (!helperMayRead(file, read.why)) return read;

  std::unique_ptr<Decoding> decoding;
  if (EarlyHeld held{takeEarly(file)}; held.early) {
    StepEnd ended = StepEnd::Done;
    decoding = takeOver(held, file, wait, ended);
    if (ended == StepEnd::Stopped) {
      read.outcome = Outcome::Stopped;
      return read;
    }
    if (ended == StepEnd::TooLong) {
      read.outcome = Outcome::TooLong;
      return read;
    }
  }
  for (int decodes = 0; !decoding; ++decodes) {
    if (decodes == kMostDecodes) {
      read.why = "cannot be read (it changed each time it was read)";
      return read;
    }
    const std::optional<FileIdentity> before = identityOf(file);
    if (!before) {
      read.why = "cannot be read (" + systemMessage(errno) + ")";
      return read;
    }
    decoding = startDecoding(program, file, *before, read.why);
    if (!decoding) return read;
    HelperChild& child = decoding->child;
    switch (wait([&child](int waitMs) { return child.finished(waitMs); })) {
      case StepEnd::Done:
        break;
      case StepEnd::Stopped:
        read.outcome = Outcome::Stopped;
        return read;  // the helper is killed and reaped on the way out
      case StepEnd::TooLong:
        read.outcome = Outcome::TooLong;
        return read;
    }
    // A file that changed while the helper read it may have given it some of each: read again.
    if (const std::optional<FileIdentity> after = identityOf(file); !after || !(*after == *before)) decoding.reset();
  }
  HelperChild& child = decoding->child;
  // Past its limit of processor time the kernel ends it: it took too long, as a wait's limit says.
  if (WIFSIGNALED(child.status()) && WTERMSIG(child.status()) == SIGXCPU) {
    read.outcome = Outcome::TooLong;
    return read;
  }
  if (!child.endedWell() || !parseAnswer(child.answer(), read)) {
    read.outcome = Outcome::Unreadable;
    read.why = "cannot be read (the picture reader failed on it)";
    return read;
  }
  if (read.outcome == Outcome::Decoded) {
    read.picture = mapPixels(decoding->memory.fd(), read.size);
    if (read.picture.isNil()) {
      read.outcome = Outcome::Unreadable;
      read.why = "cannot be read (the picture reader failed on it)";
    }
  }
  return read;
}

}  // namespace

void setPictureProgram(const std::filesystem::path& program) { setHelperProgram(kProgram, program); }

void startPicturesEarly(const std::vector<std::filesystem::path>& files) {
  std::vector<std::shared_ptr<Early>> named;
  {
    EarlyDecodes& all = early();
    std::lock_guard lock(all.mutex);
    for (const std::filesystem::path& path : files) {
      if (!path.is_absolute()) continue;
      // Named as the viewer's read names it (./ and ../ taken out), and once.
      const std::filesystem::path file = path.lexically_normal();
      if (std::any_of(all.waiting.begin(), all.waiting.end(), [&](const auto& e) { return e->file == file; })) continue;
      auto e = std::make_shared<Early>();
      e->file = file;
      all.waiting.push_back(e);
      named.push_back(std::move(e));
    }
  }
  if (named.empty()) return;
  // The helper as this thread finds it (a test may name another later).
  try {
    std::thread(startEarly, named, helperProgram(kProgram).string()).detach();
  } catch (const std::system_error&) {
    // No thread for them: each read decodes its own.
    std::lock_guard lock(early().mutex);
    for (const auto& e : named) e->stage = Early::Stage::Declined;
  }
}

bool decodingEarly(const std::filesystem::path& file) {
  EarlyDecodes& all = early();
  std::lock_guard lock(all.mutex);
  const std::filesystem::path named = file.lexically_normal();
  return std::any_of(all.waiting.begin(), all.waiting.end(), [&](const auto& e) {
    return e->file == named && !e->dropped && (e->stage == Early::Stage::Decoding || e->stage == Early::Stage::Ended);
  });
}

void dropEarlyPictures() {
  EarlyDecodes& all = early();
  std::unique_lock lock(all.mutex);
  std::vector<std::shared_ptr<Early>> dropped;
  dropped.swap(all.waiting);
  for (const auto& e : dropped) {
    e->dropped = true;
    e->decoding.reset();  // an ended helper's memory file
  }
  // The helpers that run are killed by the threads that wait for them, at their next look. A look
  // at a header that stalls starts nothing once it is over; a helper caught in a read the system
  // does not break off is not waited for past a moment.
  all.changed.wait_for(lock, std::chrono::seconds(2), [&] {
    return std::none_of(dropped.begin(), dropped.end(), [](const auto& e) { return e->stage == Early::Stage::Decoding; });
  });
}

PictureRead readPicture(const std::filesystem::path& file, LongStep step) {
  using Outcome = PictureRead::Outcome;
  // Shared with the thread that reads it, which a stop leaves to end by itself. The helper as this
  // thread finds it (a test may name another later).
  auto made = std::make_shared<PictureRead>();
  StepEnd end = StepEnd::Done;
  try {
    end = waitForStepApart(std::move(step), [made, file, program = helperProgram(kProgram).string()](
                                                const std::atomic<bool>& stop) {
      *made = decode(file, program, [&stop](const std::function<bool(int)>& finished) {
        while (!finished(20))
          if (stop.load()) return StepEnd::Stopped;
        return StepEnd::Done;
      });
    });
  } catch (const std::system_error& e) {
    made->outcome = Outcome::Unreadable;
    made->why = "cannot be read (" + systemMessage(e.code().value()) + ")";
    return std::move(*made);
  }
  if (end == StepEnd::Done) return std::move(*made);
  PictureRead read;
  read.outcome = end == StepEnd::Stopped ? Outcome::Stopped : Outcome::TooLong;
  return read;
}

PictureRead readPicture(const std::filesystem::path& file, int64_t limitMs) {
  return decode(file, helperProgram(kProgram).string(), [limitMs](const std::function<bool(int)>& finished) {
    const auto start = std::chrono::steady_clock::now();
    while (!finished(20))
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs))
        return finished(0) ? StepEnd::Done : StepEnd::TooLong;
    return StepEnd::Done;
  });
}

}  // namespace fw
