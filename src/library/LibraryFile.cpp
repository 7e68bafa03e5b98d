#include "library/LibraryFile.h"

#include "platform/Strings.h"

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

// Lines end at CR, LF or CR LF alike: a library copied between systems or touched by another
// editor arrives with any of them. A last line without an end is a line all the same.
template <class Visit>
void forEachRawLine(std::string_view bytes, Visit visit) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    if (!visit(bytes.substr(pos, end - pos)) || end == bytes.size()) return;
    pos = end + 1;
    if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
}

// A line that is no UTF-8 was written before the library was kept in UTF-8, in the save encoding
// that the file's own settings line names. The line's keyword and names are ASCII, and TAB and CR are the
// same byte in every encoding we know, so the line can be found before the encoding is known.
const fw::TextEncoding& legacyEncodingOf(std::string_view bytes) {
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
  // Every mark: an editor that adds one to a file that had one already must not cost the first line.
  while (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  // Line by line: a line that is UTF-8 was written so, and only a line that is not comes from a
  // library written in the save encoding. One stray byte must not turn every other name into what
  // that encoding makes of UTF-8, to be written back so at the next close.
  const bool allUtf8 = fw::firstInvalidUtf8Byte(bytes) < 0;
  const fw::TextEncoding* legacy = nullptr;  // looked for at the first line that needs it
  std::string decoded;
  auto asText = [&](std::string_view line) -> std::string_view {
    if (allUtf8 || fw::firstInvalidUtf8Byte(line) < 0) return line;
    if (!legacy) legacy = &legacyEncodingOf(bytes);
    decoded = fw::decodeText(line, *legacy).text;
    return decoded;
  };
  bool settingsRead = false;
  // Cut at the byte level, line and field alike: CR, LF and TAB never occur inside a UTF-8
  // sequence, nor in any encoding we read, so only the cells that are kept get copied.
  forEachRawLine(bytes, [&](std::string_view raw) {
    const std::string_view line = asText(raw);
    if (!settingsRead) {
      // Before the settings line only the first field of a line counts: the project's name.
      const std::string_view name = firstField(line);
      if (fw::textEquals(name, kSettingsKeyword)) {
        settingsRead = true;
        if (reader.settings) reader.settings(parseSettingsLine(line));
      } else if (reader.project) {
        reader.project(std::string(name));
      }
      return true;
    }
    std::vector<std::string> cells(kRecordFields);
    int n = 0;
    forEachField(line, [&](std::string_view f) {
      cells[n++] = std::string(f);
      return n < kRecordFields;
    });
    if (reader.record) reader.record(std::move(cells));
    return true;
  });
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
