#pragma once
// The text encodings a page can be read and saved in. Conversion goes through the C library's
// iconv; the names a page may give for an encoding are looked up in our own alias table, so that
// "x-mac-roman" and "MacRoman" find the same thing whatever iconv calls it.
#include <string>
#include <string_view>
#include <utility>

namespace fw {

class TextEncoding {
public:
  enum class Id { SystemDefault, UTF8, MacRoman, WindowsLatin1 };

  TextEncoding(Id id, std::string internetName, std::string iconvName)
      : id_(id), internetName_(std::move(internetName)), iconvName_(std::move(iconvName)) {}

  Id id() const { return id_; }
  // The name a web page declares: "UTF-8", "macintosh", "windows-1252". The system default is
  // UTF-8 on this platform whatever the locale says, and reports "UTF-8".
  const std::string& internetName() const { return internetName_; }
  const std::string& iconvName() const { return iconvName_; }
  bool isUtf8() const { return id_ == Id::SystemDefault || id_ == Id::UTF8; }

  friend bool operator==(const TextEncoding& a, const TextEncoding& b) { return a.id_ == b.id_; }

private:
  Id id_;
  std::string internetName_;
  std::string iconvName_;
};

namespace Encodings {
const TextEncoding& SystemDefault();
const TextEncoding& UTF8();
const TextEncoding& MacRoman();
const TextEncoding& WindowsLatin1();
// Ignores case and surrounding blanks, and knows the usual aliases ("utf8", "x-mac-roman",
// "cp1252"...). Like browsers, it reads "iso-8859-1" and "latin1" as Windows Latin 1, of which
// they are a subset. An unknown name gives nullptr.
const TextEncoding* fromInternetName(std::string_view name);
}  // namespace Encodings

struct EncodeResult {
  bool ok = true;
  std::string bytes;      // the whole text when ok; what came before the bad character otherwise
  int badCharIndex = -1;  // 0-based character index of the first character the encoding lacks
  char32_t badChar = 0;
};
// Strict: stops at the first character the encoding cannot hold. Text that is not valid UTF-8
// fails at its first bad byte, reported as U+FFFD.
EncodeResult encodeText(std::string_view utf8, const TextEncoding& encoding);

struct DecodeResult {
  bool ok = true;
  std::string text;              // UTF-8; every byte the encoding lacks reads as U+FFFD
  long long badByteOffset = -1;  // offset of the first such byte
};
// Decodes all of the bytes: nothing is dropped, and ok tells whether anything was replaced.
DecodeResult decodeText(std::string_view bytes, const TextEncoding& encoding);
// The same, taking the bytes: valid UTF-8 becomes the text as it stands, without a copy (a page may
// be many megabytes).
DecodeResult decodeText(std::string&& bytes, const TextEncoding& encoding);

// The text as bytes in the encoding, for writing byte for byte. Throws
// UnsupportedOperationException naming the character and the encoding when it cannot hold one.
std::string ConvertEncoding(std::string_view utf8, const TextEncoding& encoding);

}  // namespace fw
