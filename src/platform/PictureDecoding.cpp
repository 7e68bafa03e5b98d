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
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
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

// Which file a path names, and as it was: a decode started early is taken over only for the very file
// it started on, unchanged since.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  struct stat held {};
  if (::stat(file.c_str(), &held) != 0) return std::nullopt;
  return FileIdentity{held.st_dev, held.st_ino, held.st_size, held.st_mtim};
}

// A helper decoding a picture, with its memory file.
struct Decoding {
  MemoryFile memory;
  HelperChild child;
};

// Starts the helper on `file`; nullptr, with `why` said, when it could not start.
std::unique_ptr<Decoding> startDecoding(const std::filesystem::path& file, std::string& why) {
  auto decoding = std::make_unique<Decoding>();
  if (decoding->memory.fd() < 0) {
    why = "cannot be read (" + systemMessage(errno) + ")";
    return nullptr;
  }
  const std::string program = helperProgram(kProgram).string();
  if (int error = 0; !decoding->child.start({program, file.string()}, decoding->memory.fd(), error)) {
    why = "cannot be read (the picture reader " + program + " could not start: " + systemMessage(error) + ")";
    return nullptr;
  }
  return decoding;
}

// Decodes started before anything asked for them (the window's thread alone keeps them).
struct Early {
  std::filesystem::path file;
  FileIdentity identity;
  std::unique_ptr<Decoding> decoding;
};
std::vector<Early>& earlyDecodes() {
  static std::vector<Early> decodes;
  return decodes;
}
// At most this many at once: each may take the helper's whole limit of memory.
constexpr size_t kMostEarlyDecodes = 2;

// The decode started early on this very file, unchanged since, if there is one.
std::unique_ptr<Decoding> takeEarly(const std::filesystem::path& file) {
  auto& decodes = earlyDecodes();
  if (decodes.empty()) return nullptr;
  const std::filesystem::path named = file.lexically_normal();
  const auto it = std::find_if(decodes.begin(), decodes.end(), [&](const Early& e) { return e.file == named; });
  if (it == decodes.end()) return nullptr;
  std::unique_ptr<Decoding> decoding = std::move(it->decoding);
  const FileIdentity identity = it->identity;
  decodes.erase(it);  // killed and reaped with it when it is not taken
  const std::optional<FileIdentity> now = identityOf(file);
  if (!now || !(*now == identity)) return nullptr;
  return decoding;
}

PictureRead decode(const std::filesystem::path& file, const std::function<StepEnd(HelperChild&)>& wait) {
  using Outcome = PictureRead::Outcome;
  PictureRead read;
  read.outcome = Outcome::Unreadable;
  if (!helperMayRead(file, read.why)) return read;

  std::unique_ptr<Decoding> decoding = takeEarly(file);
  if (!decoding) decoding = startDecoding(file, read.why);
  if (!decoding) return read;
  HelperChild& child = decoding->child;
  switch (wait(child)) {
    case StepEnd::Done:
      break;
    case StepEnd::Stopped:
      read.outcome = Outcome::Stopped;
      return read;  // the helper is killed and reaped on the way out
    case StepEnd::TooLong:
      read.outcome = Outcome::TooLong;
      return read;
  }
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

void startPictureEarly(const std::filesystem::path& path) {
  auto& decodes = earlyDecodes();
  if (decodes.size() >= kMostEarlyDecodes || !path.is_absolute()) return;
  // Named as the viewer's read names it (./ and ../ taken out), and once.
  const std::filesystem::path file = path.lexically_normal();
  if (std::any_of(decodes.begin(), decodes.end(), [&](const Early& e) { return e.file == file; })) return;
  // Only a picture the viewer would decode: one within the pixels it shows, by its header (read as
  // the helper may read it: a file, opened without waiting).
  const std::optional<PictureSize> size = pictureSizeOf(file);
  if (!size || int64_t(size->width) * size->height > kMostPicturePixels) return;
  const std::optional<FileIdentity> identity = identityOf(file);
  if (!identity) return;
  std::string why;
  std::unique_ptr<Decoding> decoding = startDecoding(file, why);
  if (decoding) decodes.push_back({file, *identity, std::move(decoding)});
}

void dropEarlyPictures() { earlyDecodes().clear(); }

PictureRead readPicture(const std::filesystem::path& file, LongStep step) {
  return decode(file, [&step](HelperChild& child) {
    step.finished = [&child](int waitMs) { return child.finished(waitMs); };
    return waitForStep(step);
  });
}

PictureRead readPicture(const std::filesystem::path& file, int64_t limitMs) {
  return decode(file, [limitMs](HelperChild& child) {
    const auto start = std::chrono::steady_clock::now();
    while (!child.finished(20))
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs))
        return child.finished(0) ? StepEnd::Done : StepEnd::TooLong;
    return StepEnd::Done;
  });
}

}  // namespace fw
