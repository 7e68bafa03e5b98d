#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

using namespace fw;

TEST(Encodings, FoundByInternetNameAndAliases) {
  struct Case {
    std::string name;
    const TextEncoding* found;
  } cases[] = {
      {"UTF-8", &Encodings::UTF8()},
      {"utf8", &Encodings::UTF8()},
      {" Utf-8 ", &Encodings::UTF8()},
      {"macintosh", &Encodings::MacRoman()},
      {"x-mac-roman", &Encodings::MacRoman()},
      {"MacRoman", &Encodings::MacRoman()},
      {"mac", &Encodings::MacRoman()},
      {"windows-1252", &Encodings::WindowsLatin1()},
      {"CP1252", &Encodings::WindowsLatin1()},
      {"ISO-8859-1", &Encodings::WindowsLatin1()},
      {"shift_jis", nullptr},
      {"utf-16", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(Encodings::fromInternetName(c.name), c.found) << c.name;

  EXPECT_EQ(Encodings::SystemDefault().internetName(), "UTF-8");
  for (const TextEncoding* e : {&Encodings::UTF8(), &Encodings::MacRoman(), &Encodings::WindowsLatin1()})
    EXPECT_EQ(Encodings::fromInternetName(e->internetName()), e);
}

TEST(Encodings, RoundTripNonAsciiText) {
  const std::string text = "Café – “quoted” … €";
  struct Case {
    const TextEncoding& encoding;
    std::string bytes;
  } cases[] = {
      {Encodings::MacRoman(), "Caf\x8E \xD0 \xD2quoted\xD3 \xC9 \xDB"},
      {Encodings::WindowsLatin1(), "Caf\xE9 \x96 \x93quoted\x94 \x85 \x80"},
      {Encodings::UTF8(), text},
      {Encodings::SystemDefault(), text},
  };
  for (const auto& c : cases) {
    const EncodeResult encoded = encodeText(text, c.encoding);
    EXPECT_TRUE(encoded.ok) << c.encoding.internetName();
    EXPECT_EQ(encoded.bytes, c.bytes) << c.encoding.internetName();
    EXPECT_EQ(ConvertEncoding(text, c.encoding), c.bytes) << c.encoding.internetName();
    const DecodeResult decoded = decodeText(c.bytes, c.encoding);
    EXPECT_TRUE(decoded.ok) << c.encoding.internetName();
    EXPECT_EQ(decoded.text, text) << c.encoding.internetName();
  }
}

TEST(Encodings, UnrepresentableCharacterIsReportedByCharacterIndex) {
  // "é" takes two bytes before the culprit: the index must count characters.
  for (const TextEncoding* e : {&Encodings::MacRoman(), &Encodings::WindowsLatin1()}) {
    const EncodeResult r = encodeText("é ok 中 and more", *e);
    EXPECT_FALSE(r.ok) << e->internetName();
    EXPECT_EQ(r.badCharIndex, 5) << e->internetName();
    EXPECT_EQ(r.badChar, U'中') << e->internetName();
    try {
      ConvertEncoding("é ok 中", *e);
      ADD_FAILURE() << "no exception for " << e->internetName();
    } catch (const UnsupportedOperationException& x) {
      EXPECT_NE(x.Message.find("中"), std::string::npos) << x.Message;
      EXPECT_NE(x.Message.find(e == &Encodings::MacRoman() ? "Mac OS Roman" : "Windows Latin 1"), std::string::npos)
          << x.Message;
    }
  }
  // Text that is not UTF-8 in the first place cannot be saved in any encoding.
  const EncodeResult bad = encodeText("ab\xFF" "c", Encodings::UTF8());
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.badCharIndex, 2);
}

TEST(Encodings, BadBytesAreReplacedAndTheFirstReported) {
  struct Case {
    const TextEncoding& encoding;
    std::string bytes;
    std::string text;
    long long offset;
  } cases[] = {
      {Encodings::UTF8(), "ab\xC3(\xFF", "ab\uFFFD(\uFFFD", 2},
      {Encodings::UTF8(), "caf\xC3\xA9 \xE2\x82", "café \uFFFD\uFFFD", 6},
      {Encodings::SystemDefault(), "\x80", "\uFFFD", 0},
      // An overlong form and a surrogate are a replacement a byte, between whole runs copied as
      // they stand, in the middle of eight ASCII bytes or after four.
      {Encodings::UTF8(), "\xF0\x9F\x98\x80\xC0\xAF\xED\xA0\x80z", "\U0001F600\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz", 4},
      {Encodings::UTF8(), "abcdefgh" "abc\xFF" "defgh" "abcdefg\x80", "abcdefghabc\uFFFDdefghabcdefg\uFFFD", 11},
  };
  for (const auto& c : cases) {
    const DecodeResult r = decodeText(c.bytes, c.encoding);
    EXPECT_FALSE(r.ok) << c.bytes;
    EXPECT_EQ(r.text, c.text) << c.bytes;
    EXPECT_EQ(r.badByteOffset, c.offset) << c.bytes;
  }
}

TEST(Encodings, WindowsLatin1sFiveUndefinedBytesReadAndWriteAsTheirControlCharacters) {
  // As web browsers read them; anything else would refuse such a page or save it back changed.
  const std::string bytes = "a\x81\xE9\x8D\x8F\x90\x9D\x80";
  const std::string text = "a\u0081é\u008D\u008F\u0090\u009D€";
  const DecodeResult decoded = decodeText(bytes, Encodings::WindowsLatin1());
  EXPECT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.text, text);
  const EncodeResult encoded = encodeText(text, Encodings::WindowsLatin1());
  EXPECT_TRUE(encoded.ok);
  EXPECT_EQ(encoded.bytes, bytes);
  // The other C1 controls still have no byte: 0x80 to 0x9F are letters and signs in this encoding.
  const EncodeResult other = encodeText("ab\u0082", Encodings::WindowsLatin1());
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.badCharIndex, 2);
  // Mac OS Roman has a character for every byte, and no byte for these controls.
  EXPECT_FALSE(encodeText("\u0081", Encodings::MacRoman()).ok);
}
