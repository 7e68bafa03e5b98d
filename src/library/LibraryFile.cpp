#include "library/LibraryFile.h"

#include "platform/Strings.h"
#include "platform/TextStream.h"

namespace tessary {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Fields between TABs. Splitting by hand: the general field helper compares its separator ignoring
// case, which a library of a hundred thousand lines pays for on every character.
template <class Visit>
void forEachField(std::string_view line, Visit visit) {
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (!visit(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start))) return;
    if (tab == std::string_view::npos) return;
    start = tab + 1;
  }
}

std::string_view firstField(std::string_view line) { return line.substr(0, line.find('\t')); }

void appendClean(std::string& out, std::string_view field) {
  const size_t from = out.size();
  out += field;
  for (size_t i = from; i < out.size(); ++i)
    if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

const fw::TextEncoding& encodingNamed(std::string_view name) {
  const fw::TextEncoding* e = fw::Encodings::fromInternetName(name);
  return e ? *e : fw::Encodings::SystemDefault();
}

// Lines of raw bytes, cut as the text stream cuts them (CR, LF or CR LF).
template <class Visit>
void forEachRawLine(std::string_view bytes, Visit visit) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", pos);
    if (!visit(bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos))) return;
    if (end == std::string_view::npos) return;
    pos = end + 1;
    if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
}

// UTF-8 unless the bytes cannot be UTF-8; then the save encoding of the settings line, which is the
// encoding such a file was written in. The line's keyword and names are ASCII, and TAB and CR are the
// same byte in every encoding we know, so the line can be found before the encoding is known.
const fw::TextEncoding& encodingOf(std::string_view bytes) {
  if (fw::firstInvalidUtf8Byte(bytes) < 0) return fw::Encodings::SystemDefault();
  const fw::TextEncoding* found = &fw::Encodings::SystemDefault();
  forEachRawLine(bytes, [&](std::string_view line) {
    if (!fw::textEquals(firstField(line), kSettingsKeyword)) return true;
    found = parseSettingsLine(line).saveEncoding;
    return false;
  });
  return *found;
}

}  // namespace

LibrarySettings parseSettingsLine(std::string_view line) {
  std::string fields[9];
  int n = 0;
  forEachField(line, [&](std::string_view f) {
    fields[n++] = std::string(f);
    return n < 9;
  });
  LibrarySettings s;
  if (!fields[1].empty()) s.browserFont = fields[1];
  s.browserFontSize = fw::CLong(fw::Val(fields[2]));
  if (!fields[3].empty()) s.editorFont = fields[3];
  s.editorFontSize = fw::CLong(fw::Val(fields[4]));
  if (!fields[5].empty()) s.windowSettings = fields[5] + "\t" + fields[6];
  s.openEncoding = &encodingNamed(fields[7]);
  s.saveEncoding = &encodingNamed(fields[8]);
  return s;
}

void readLibraryFile(std::string_view bytes, const LibraryReader& reader) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  fw::TextInputStream in{std::string(bytes)};
  in.Encoding = &encodingOf(bytes);
  bool settingsRead = false;
  while (!in.EndOfFile()) {
    std::string line = in.ReadLine();
    if (!settingsRead) {
      // Before the settings line only the first field of a line counts: the project's name.
      std::string_view name = firstField(line);
      if (fw::textEquals(name, kSettingsKeyword)) {
        settingsRead = true;
        if (reader.settings) reader.settings(parseSettingsLine(line));
      } else if (reader.project) {
        line.resize(name.size());
        reader.project(std::move(line));
      }
      continue;
    }
    std::vector<std::string> cells(kRecordFields);
    int n = 0;
    forEachField(line, [&](std::string_view f) {
      cells[n++] = std::string(f);
      return n < kRecordFields;
    });
    if (reader.record) reader.record(std::move(cells));
  }
}

std::string projectLine(std::string_view name) {
  std::string line;
  appendClean(line, name);
  return line;
}

std::string settingsLine(const LibrarySettings& s) {
  std::string line = kSettingsKeyword;
  line += '\t';
  appendClean(line, s.browserFont);
  line += '\t' + std::to_string(s.browserFontSize) + '\t';
  appendClean(line, s.editorFont);
  line += '\t' + std::to_string(s.editorFontSize) + '\t';
  // The size pair is two fields whatever the text holds, so that the encodings stay in 8 and 9.
  const size_t tab = s.windowSettings.find('\t');
  appendClean(line, std::string_view(s.windowSettings).substr(0, tab));
  line += '\t';
  if (tab != std::string::npos) appendClean(line, std::string_view(s.windowSettings).substr(tab + 1));
  line += '\t';
  line += s.openEncoding->internetName();
  line += '\t';
  line += s.saveEncoding->internetName();
  return line;
}

std::string recordLine(const std::vector<std::string>& cells) {
  std::string line;
  for (int c = 0; c < kRecordFields; ++c) {
    if (c > 0) line += '\t';
    if (c < static_cast<int>(cells.size())) appendClean(line, cells[c]);
  }
  return line;
}

}  // namespace tessary
