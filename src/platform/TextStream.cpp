#include "platform/TextStream.h"

#include "platform/FileDescriptor.h"
#include "platform/Strings.h"
#include "platform/Temporaries.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>

namespace fw {

namespace fs = std::filesystem;

// ---- reading

namespace {

std::string notAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  return "is not a plain file";
}

// Makes the memory of a large buffer present in one call before it is written. A fault a page at
// a time costs more than the copy from the file: for a page of 10 MB, about half of its reading.
// Only whole pages inside the buffer; where the system cannot (before Linux 5.14), the writes
// fault them in as before.
void makePresent(char* data, size_t size) {
  constexpr uintptr_t kPage = 4096;
  if (size < 256 * kPage) return;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
#ifdef MADV_POPULATE_WRITE
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

int openToRead(const fs::path& file, std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return -1;
  };
  auto failWith = [&](int error) { return fail("cannot be read (" + std::generic_category().message(error) + ")"); };
  // Looked at before it is opened: opening a named pipe waits for a writer, and opening a device
  // may already do something. Opened without waiting all the same, should it change meanwhile.
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return failWith(errno);
  if (!S_ISREG(st.st_mode)) return fail(notAFile(st.st_mode));
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failWith(errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    ::close(fd);
    return S_ISREG(st.st_mode) ? failWith(error) : fail(notAFile(st.st_mode));
  }
  return fd;
}

bool readFileInPieces(const fs::path& file, size_t pieceBytes, const std::function<void(std::string_view)>& take,
                      std::string* why) {
  const int fd = openToRead(file, why);
  if (fd < 0) return false;
  std::string piece(std::max<size_t>(pieceBytes, 1), '\0');
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      if (why) *why = "cannot be read (" + std::generic_category().message(error) + ")";
      return false;
    }
    if (n == 0) break;
    take(std::string_view(piece.data(), static_cast<size_t>(n)));
  }
  ::close(fd);
  return true;
}

namespace {
size_t readLimit = kDefaultReadLimitBytes;
}  // namespace

size_t readLimitBytes() { return readLimit; }
void setReadLimitBytes(size_t bytes) { readLimit = bytes; }

namespace {

std::string limitText(size_t limit) {
  if (limit >= (size_t(1) << 20) && limit % (size_t(1) << 20) == 0) return std::to_string(limit >> 20) + " MB";
  if (limit >= 1024 && limit % 1024 == 0) return std::to_string(limit >> 10) + " KB";
  return std::to_string(limit) + " bytes";
}

constexpr size_t kPageBytes = 4096;

size_t wholePages(size_t bytes) { return (bytes + kPageBytes - 1) & ~(kPageBytes - 1); }

// Memory of our own that grows where it is: mremap moves its pages to a larger place rather than
// copying them, so that growing never holds the old bytes and the new ones together (a string's
// growth does, for a moment twice what it held).
class GrowingBuffer {
public:
  GrowingBuffer() = default;
  ~GrowingBuffer() { release(); }
  GrowingBuffer(const GrowingBuffer&) = delete;
  GrowingBuffer& operator=(const GrowingBuffer&) = delete;

  char* data() const { return data_; }
  size_t capacity() const { return mapped_; }

  // Room for at least `bytes`; false, errno set, when the system has none.
  bool reserve(size_t bytes) {
    const size_t want = wholePages(bytes);
    if (want <= mapped_) return true;
    void* room = data_ ? ::mremap(data_, mapped_, want, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    data_ = static_cast<char*>(room);
    mapped_ = want;
    return true;
  }

  // The first `size` bytes as a string. Each stretch is given back once it is copied, so that the
  // bytes are held once and a stretch more, never twice.
  std::string take(size_t size) {
    constexpr size_t kStretch = size_t(2) << 20;
    std::string bytes;
    bytes.reserve(size);
    for (size_t at = 0; at < size; at += kStretch) {
      const size_t n = std::min(kStretch, size - at);
      makePresent(bytes.data() + at, n);
      bytes.append(data_ + at, n);
      ::madvise(data_ + at, wholePages(n), MADV_DONTNEED);
    }
    release();
    return bytes;
  }

private:
  void release() {
    if (data_) ::munmap(data_, mapped_);
    data_ = nullptr;
    mapped_ = 0;
  }

  char* data_ = nullptr;
  size_t mapped_ = 0;
};

// readWholeFile, under the bound `limit`, giving up as soon as `stop` is set (why is then empty).
// `beforePiece`, when given, is called before each piece is read.
std::optional<std::string> readBounded(const fs::path& file, size_t limit, const std::atomic<bool>* stop,
                                       std::string* why, const std::function<void()>& beforePiece = {}) {
  const int fd = openToRead(file, why);
  if (fd < 0) return std::nullopt;
  const FileDescriptor closer(fd);
  auto tooLarge = [why, limit] {
    if (why) *why = "is larger than " + limitText(limit) + ": text files of up to " + limitText(limit) + " are read";
    return std::nullopt;
  };
  auto failed = [why](int error) {
    if (why) *why = "cannot be read (" + std::generic_category().message(error) + ")";
    return std::nullopt;
  };
  auto stopped = [why] {
    if (why) why->clear();
    return std::nullopt;
  };
  auto stopAsked = [stop, &beforePiece] {
    if (beforePiece) beforePiece();
    return stop && stop->load(std::memory_order_relaxed);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return failed(errno);
  const uintmax_t stated = st.st_size > 0 ? static_cast<uintmax_t>(st.st_size) : 0;
  if (stated > limit) return tooLarge();

  // The room grows as the bytes come, where it is, whatever size the file states: a file that
  // states hundreds of megabytes may give ten bytes (one cut short while it is read), and one of
  // /proc states none and may never end.
  constexpr size_t kPiece = size_t(1) << 20;
  constexpr size_t kPresentAhead = size_t(4) << 20;
  GrowingBuffer buffer;
  size_t size = 0;
  size_t present = 0;
  // Whole pages, up to the page that holds the first byte past the bound, which tells a file too
  // large: the bytes held never go beyond it. (Some files of /proc give only pieces of 8 bytes.)
  const size_t most = wholePages(limit + 1);
  for (;;) {
    if (stopAsked()) return stopped();
    const size_t want = std::min(kPiece, most - size);
    if (size + want > buffer.capacity() &&
        !buffer.reserve(std::min(most, std::max(2 * buffer.capacity(), size + want))))
      return failed(errno);
    if (size + want > present) {
      const size_t to = std::min(buffer.capacity(), std::max(size + want, present + kPresentAhead));
      makePresent(buffer.data() + present, to - present);
      present = to;
    }
    const ssize_t n = ::read(fd, buffer.data() + size, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    size += static_cast<size_t>(n);
    if (size > limit) return tooLarge();
  }
  return buffer.take(size);
}

std::function<void()> beforeEachPiece;

// What a read apart from the window's thread makes, shared with the reading thread, which a stop
// leaves to end by itself.
struct ReadApart {
  std::mutex lock;
  std::optional<std::string> bytes;
  std::string why;
  // Whether the work is past its bytes, building from them, and whether it was stopped there (and
  // so counted among the stopped builds) and has ended.
  bool building = false, countedStopped = false, ended = false;
};

// The reads stopped while they built from their bytes, that have not yet let go of what they built:
// a new read waits for them before it reads (on its own thread, which its stop ends as well), so
// that the room an opening finds is not what a stopped one still holds. A stop point ends such a
// build at once, so the wait is short; a read stopped while its disk holds it builds nothing and is
// not waited for.
struct StoppedBuilds {
  std::mutex mutex;
  std::condition_variable gone;
  int count = 0;
};

StoppedBuilds& stoppedBuilds() {
  static auto* builds = new StoppedBuilds;  // reading threads may outlive the statics
  return *builds;
}

void waitForStoppedBuilds(const std::atomic<bool>& stop) {
  StoppedBuilds& builds = stoppedBuilds();
  std::unique_lock hold(builds.mutex);
  while (builds.count > 0 && !stop.load(std::memory_order_relaxed))
    builds.gone.wait_for(hold, std::chrono::milliseconds(20));
}

// The waiter has stopped the read: counted while it builds.
void readStopped(ReadApart& apart) {
  const std::lock_guard<std::mutex> hold(apart.lock);
  if (!apart.building || apart.ended) return;
  apart.countedStopped = true;
  const std::lock_guard counted(stoppedBuilds().mutex);
  ++stoppedBuilds().count;
}

// The reading thread is over, and what it built is gone.
void readEnded(ReadApart& apart) {
  const std::lock_guard<std::mutex> hold(apart.lock);
  apart.ended = true;
  if (!apart.countedStopped) return;
  StoppedBuilds& builds = stoppedBuilds();
  const std::lock_guard counted(builds.mutex);
  --builds.count;
  builds.gone.notify_all();
}

}  // namespace

std::string readLimitText() { return limitText(readLimitBytes()); }

std::optional<std::string> readWholeFile(const fs::path& file, std::string* why) {
  return readBounded(file, readLimitBytes(), nullptr, why);
}

void setBeforeEachPiece(std::function<void()> wait) { beforeEachPiece = std::move(wait); }

WholeFileRead readWholeFile(const fs::path& file, LongStep step) { return readWholeFile(file, std::move(step), {}); }

WholeFileRead readWholeFile(const fs::path& file, LongStep step, AfterRead after) {
  using Outcome = WholeFileRead::Outcome;
  WholeFileRead read;
  auto apart = std::make_shared<ReadApart>();
  StepEnd end = StepEnd::Done;
  try {
    end = waitForStepApart(
        std::move(step),
        [apart, file, limit = readLimitBytes(), beforePiece = beforeEachPiece,
         after = std::move(after)](const std::atomic<bool>& stop) mutable {
          // Declared first, so that it tells the end once all the work held is gone, `after` with it.
          struct Ended {
            ReadApart& apart;
            ~Ended() { readEnded(apart); }
          } ended{*apart};
          AfterRead build = std::move(after);
          waitForStoppedBuilds(stop);
          std::string why;
          std::optional<std::string> bytes;
          // Room the system will not give ends this read, as it would on the window's thread, never
          // the program.
          try {
            bytes = readBounded(file, limit, &stop, &why, beforePiece);
            if (bytes && build) {
              {
                const std::lock_guard<std::mutex> hold(apart->lock);
                apart->building = !stop.load(std::memory_order_relaxed);
              }
              if (apart->building) build(*bytes, stop);
            }
          } catch (const std::bad_alloc&) {
            bytes.reset();
            why = "cannot be read (not enough memory)";
          }
          const std::lock_guard<std::mutex> hold(apart->lock);
          apart->bytes = std::move(bytes);
          apart->why = std::move(why);
        },
        [apart] { readStopped(*apart); });
  } catch (const std::system_error& e) {
    read.why = "cannot be read (" + e.code().message() + ")";
    return read;
  }
  if (end != StepEnd::Done) {
    read.outcome = end == StepEnd::Stopped ? Outcome::Stopped : Outcome::TooLong;
    return read;
  }
  const std::lock_guard<std::mutex> hold(apart->lock);
  if (apart->bytes) {
    read.outcome = Outcome::Read;
    read.bytes = std::move(*apart->bytes);
  } else {
    read.why = std::move(apart->why);
  }
  return read;
}

Ref<TextInputStream> TextInputStream::Open(const fs::path& file) {
  std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return nullptr;
  return Ref<TextInputStream>::make(std::move(*bytes));
}

// Lines are cut at the byte level: CR and LF are the same bytes in every encoding we read, and
// never occur inside a UTF-8 sequence.
std::string TextInputStream::ReadLine() {
  const size_t end = findLineEnd(bytes_, pos_);
  if (end == std::string::npos) return ReadAll();
  std::string line = decode(pos_, end);
  pos_ = end + 1;
  if (bytes_[end] == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  return line;
}

std::string TextInputStream::ReadAll() {
  std::string rest = decode(pos_, bytes_.size());
  pos_ = bytes_.size();
  return rest;
}

void TextInputStream::Close() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  pos_ = 0;
}

std::string TextInputStream::decode(size_t from, size_t to) {
  DecodeResult r = decodeText(std::string_view(bytes_).substr(from, to - from),
                              Encoding ? *Encoding : Encodings::SystemDefault());
  if (!r.ok && badByteOffset_ < 0) badByteOffset_ = static_cast<long long>(from) + r.badByteOffset;
  return std::move(r.text);
}

// ---- writing

namespace {

// Follows a chain of links to the file they end at, so that saving through a link updates the
// file and keeps the link.
fs::path followLinks(fs::path p) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.lexically_normal();
}

constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

bool isLockedFile(const fs::path& file) {
  // The rename of a save would replace such a file as if it were not locked at all. A file without
  // any write bit counts as locked for an administrator too, whom access() lets by. A file on a
  // read-only disk is not locked itself: the save fails at its folder, which tells the real reason.
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0 || (::access(file.c_str(), W_OK) != 0 && errno != EROFS);
}

bool isLink(const fs::path& file) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(file, ec));
}

Ref<TextOutputStream> TextOutputStream::Create(const fs::path& file, AtALink atALink) {
  std::error_code ec;
  fs::path target = fs::absolute(file, ec);
  if (!ec && atALink == AtALink::WriteItsFile) target = followLinks(target);
  target = target.lexically_normal();
  if (ec || target.filename().empty()) return nullptr;
  const bool replacesLink = atALink == AtALink::ReplaceIt && isLink(target);
  if (!replacesLink && (fs::is_directory(target, ec) || isLockedFile(target))) {
    if (!fs::is_directory(target, ec)) errno = EACCES;
    return nullptr;
  }
  // What a killed save left in this folder goes before we add our own.
  removeLeftTemporaries(target.parent_path());
  // Beside the target, so that the final rename stays on one file system and is atomic; a short
  // name of its own, so that a target whose name is at the file system's limit saves too.
  fs::path temp;
  const int fd = makeTemporary(target.parent_path(), temp);
  if (fd < 0) return nullptr;
  return Ref<TextOutputStream>(
      std::shared_ptr<TextOutputStream>(new TextOutputStream(target, std::move(temp), fd, replacesLink)));
}

TextOutputStream::TextOutputStream(fs::path target, fs::path temp, int fd, bool replacesLink)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), replacesLink_(replacesLink) {}

TextOutputStream::~TextOutputStream() {
  if (closed_) return;
  // Removed while still locked, so that no clean-up ever takes the lock of a temporary in use.
  ::unlink(temp_.c_str());
  ::close(fd_);
}

void TextOutputStream::Write(std::string_view bytes) {
  if (closed_) throw IOException("Cannot write to “" + target_.string() + "”: the file is already closed.");
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) flushBuffer();
}

void TextOutputStream::WriteLine(std::string_view text) {
  Write(text);
  Write("\r");
}

// Keeps only the first failure: it is the cause, later ones are its echoes.
void TextOutputStream::fail(const std::string& what, int error) {
  if (error_.empty())
    error_ = "Could not save “" + echoed(target_.string()) + "”: " + what + " (" + std::generic_category().message(error) + ").";
}

void TextOutputStream::flushBuffer() {
  size_t done = 0;
  while (error_.empty() && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("writing failed", errno);
    else done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

bool TextOutputStream::Close() {
  if (closed_) return error_.empty();
  closed_ = true;
  flushBuffer();
  if (error_.empty() && ::fsync(fd_) != 0) fail("the data could not be put on disk", errno);

  // The new file takes the old one's permissions and, where we may, its owner; a link it replaces
  // has none of its own to give.
  struct stat old;
  if (!replacesLink_ && ::stat(target_.c_str(), &old) == 0) {
    if (error_.empty() && ::fchmod(fd_, old.st_mode & 07777) != 0) fail("its permissions could not be kept", errno);
    [[maybe_unused]] int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
  } else if (error_.empty() && ::fchmod(fd_, 0644) != 0) {
    fail("its permissions could not be set", errno);
  }

  // The lock stays with a second descriptor until the temporary has its final name or is gone: a
  // clean-up must not take it in between. (Closing the first one still reports a late write error.)
  const int lock = ::dup(fd_);
  if (::close(fd_) != 0 && error_.empty()) fail("writing failed", errno);
  if (error_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) fail("it could not be replaced", errno);
  if (!error_.empty()) ::unlink(temp_.c_str());
  if (lock >= 0) ::close(lock);
  if (!error_.empty()) return false;
  // Makes the rename itself last through a crash; the file is in place either way.
  const int folder = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace fw
