#include "platform/Encoding.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Exception.h"
#include "platform/Strings.h"
#include "platform/Threads.h"

namespace fw {

namespace Encodings {

const TextEncoding& SystemDefault() {
  static const TextEncoding e(TextEncoding::Id::SystemDefault, "UTF-8", "UTF-8");
  return e;
}
const TextEncoding& UTF8() {
  static const TextEncoding e(TextEncoding::Id::UTF8, "UTF-8", "UTF-8");
  return e;
}
const TextEncoding& MacRoman() {
  static const TextEncoding e(TextEncoding::Id::MacRoman, "macintosh", "MACINTOSH");
  return e;
}
const TextEncoding& WindowsLatin1() {
  static const TextEncoding e(TextEncoding::Id::WindowsLatin1, "windows-1252", "CP1252");
  return e;
}

const TextEncoding* fromInternetName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  static const std::pair<const char*, const TextEncoding& (*)()> aliases[] = {
      {"utf-8", UTF8},
      {"utf8", UTF8},
      {"unicode-1-1-utf-8", UTF8},
      {"macintosh", MacRoman},
      {"mac", MacRoman},
      {"macroman", MacRoman},
      {"mac-roman", MacRoman},
      {"x-mac-roman", MacRoman},
      {"csmacintosh", MacRoman},
      {"windows-1252", WindowsLatin1},
      {"cp1252", WindowsLatin1},
      {"x-cp1252", WindowsLatin1},
      {"iso-8859-1", WindowsLatin1},
      {"iso8859-1", WindowsLatin1},
      {"iso_8859-1", WindowsLatin1},
      {"latin1", WindowsLatin1},
      {"l1", WindowsLatin1},
  };
  for (const auto& [alias, encoding] : aliases)
    if (textEquals(name, alias)) return &encoding();
  return nullptr;
}

}  // namespace Encodings

namespace {

const char* readableName(const TextEncoding& e) {
  switch (e.id()) {
    case TextEncoding::Id::MacRoman: return "Mac OS Roman";
    case TextEncoding::Id::WindowsLatin1: return "Windows Latin 1";
    default: return "UTF-8";
  }
}

// One iconv descriptor per encoding and direction, opened on first use and kept: opening one
// loads conversion tables, which is far dearer than the short conversions we make.
class Converter {
public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw UnsupportedOperationException(std::string("this system cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as far as it can. Returns the byte offset in `in` where it stopped on a sequence it
  // cannot convert, or -1 when all was converted; out gets what was converted before.
  long long run(std::string_view in, std::string& out) {
    std::lock_guard lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t done = out.size();
    out.resize(done + in.size() * 2 + 16);
    for (;;) {
      char* outPtr = out.data() + done;
      size_t outLeft = out.size() - done;
      const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      done = outPtr - out.data();
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      out.resize(done);
      return inPtr - in.data();  // EILSEQ, or EINVAL for a sequence cut off at the end
    }
    out.resize(done);
    return -1;
  }

private:
  iconv_t cd_;
  std::mutex mutex_;
};

// Kept by the system's name of the encoding: an encoding made with a name the system has no
// converter for fails whenever it is used.
Converter& converter(const TextEncoding& e, bool toUtf8) {
  static std::mutex mapMutex;
  static std::map<std::pair<std::string, bool>, std::unique_ptr<Converter>> converters;
  std::lock_guard lock(mapMutex);
  auto& c = converters[{e.iconvName(), toUtf8}];
  if (!c)
    c = toUtf8 ? std::make_unique<Converter>("UTF-8", e.iconvName().c_str())
               : std::make_unique<Converter>(e.iconvName().c_str(), "UTF-8");
  return *c;
}

// The five bytes Windows Latin 1 leaves without a character. Web browsers read each as the control
// character of the same number, and so do we, writing it back as that byte: pages holding them open
// and save byte for byte instead of being refused. iconv knows no character for them either way.
bool undefinedInEncoding(const TextEncoding& e, char byte) {
  if (e.id() != TextEncoding::Id::WindowsLatin1) return false;
  switch (static_cast<unsigned char>(byte)) {
    case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D: return true;
    default: return false;
  }
}

EncodeResult failAt(std::string_view utf8, size_t byteOffset, std::string bytesBefore) {
  EncodeResult r;
  r.ok = false;
  r.bytes = std::move(bytesBefore);
  r.badCharIndex = Len(utf8.substr(0, byteOffset));
  r.badChar = toUtf32(utf8.substr(byteOffset, 4)).front();
  return r;
}

}  // namespace

EncodeResult encodeText(std::string_view utf8, const TextEncoding& encoding) {
  const long long invalid = firstInvalidUtf8Byte(utf8);
  const std::string_view valid = invalid < 0 ? utf8 : utf8.substr(0, invalid);
  std::string bytes;
  if (encoding.isUtf8()) {
    bytes.assign(valid);
  } else {
    Converter& c = converter(encoding, false);
    for (size_t from = 0; from < valid.size();) {
      const long long stop = c.run(valid.substr(from), bytes);
      if (stop < 0) break;
      const size_t at = from + static_cast<size_t>(stop);
      // U+0081 and its like are two bytes in UTF-8, C2 and the control character's number.
      if (!(valid[at] == '\xC2' && at + 1 < valid.size() && undefinedInEncoding(encoding, valid[at + 1])))
        return failAt(utf8, at, std::move(bytes));
      bytes += valid[at + 1];
      from = at + 2;
    }
  }
  if (invalid >= 0) return failAt(utf8, invalid, std::move(bytes));
  EncodeResult r;
  r.bytes = std::move(bytes);
  return r;
}

DecodeResult decodeText(std::string_view bytes, const TextEncoding& encoding) {
  DecodeResult r;
  if (encoding.isUtf8()) {
    r.badByteOffset = firstInvalidUtf8Byte(bytes);
    r.ok = r.badByteOffset < 0;
    r.text = r.ok ? std::string(bytes) : withReplacements(bytes);
    return r;
  }
  Converter& c = converter(encoding, true);
  // A stretch at a time, each a stop point. The room one conversion of the whole would take.
  r.text.reserve(bytes.size() * 2 + 16);
  size_t from = 0;
  while (from < bytes.size()) {
    stopPoint();
    const size_t end = std::min(bytes.size(), from + kStopPointStretch);
    const long long stop = c.run(bytes.substr(from, end - from), r.text);
    if (stop < 0) {
      from = end;
      continue;
    }
    const size_t at = from + static_cast<size_t>(stop);
    // A character that the stretch's end cuts is converted whole with the next stretch.
    if (end < bytes.size() && at + 4 > end) {
      from = at;
      continue;
    }
    if (undefinedInEncoding(encoding, bytes[at])) {
      r.text += toUtf8(static_cast<char32_t>(static_cast<unsigned char>(bytes[at])));
      from = at + 1;
      continue;
    }
    if (r.ok) r.badByteOffset = static_cast<long long>(from) + stop;
    r.ok = false;
    r.text += toUtf8(0xFFFD);
    from += stop + 1;
  }
  return r;
}

DecodeResult decodeText(std::string&& bytes, const TextEncoding& encoding) {
  if (!encoding.isUtf8() || firstInvalidUtf8Byte(bytes) >= 0) return decodeText(std::string_view(bytes), encoding);
  DecodeResult r;
  r.text = std::move(bytes);
  return r;
}

std::string ConvertEncoding(std::string_view utf8, const TextEncoding& encoding) {
  EncodeResult r = encodeText(utf8, encoding);
  if (!r.ok) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(r.badChar));
    throw UnsupportedOperationException("The character “" + toUtf8(r.badChar) + "” (" + code + ", character " +
                                        std::to_string(r.badCharIndex + 1) + " of the text) cannot be written in " +
                                        readableName(encoding) + ".");
  }
  return std::move(r.bytes);
}

}  // namespace fw
