#include "library/LibraryFile.h"

#include <algorithm>
#include <cstring>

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

namespace {

// The lines of a library file, each on its own as it comes. A line that is UTF-8 was written so,
// and only a line that is not comes from a library written before the file was kept in UTF-8, in
// the save encoding that the file's own settings line names: one stray byte must not turn every
// other name into what that encoding makes of UTF-8, to be written back so at the next close.
class LineReader {
public:
  explicit LineReader(const LibraryReader& reader) : reader_(reader) {}

  // One line without its end; `utf8` tells whether it is valid UTF-8.
  void line(std::string_view raw, bool utf8) {
    // Before the settings line only the first field of a line counts: the project's name. The
    // keyword and the encoding names are ASCII, and TAB is the same byte in every encoding we know,
    // so the line is found and its encoding read before the line is decoded.
    if (!legacy_) {
      const std::string_view name = firstField(raw);
      if (!fw::textEquals(name, kSettingsKeyword)) {
        // A name that is no UTF-8 can be read only once the settings line further on names the
        // encoding, so the names wait for it, in order.
        projects_.push_back({std::string(name), utf8});
        return;
      }
      legacy_ = parseSettingsLine(raw).saveEncoding;
      sendProjects();
      if (reader_.settings) reader_.settings(parseSettingsLine(asText(raw, utf8)));
      return;
    }
    // Cut at the byte level: TAB never occurs inside a UTF-8 sequence, nor in any encoding we read,
    // so only the cells that are kept get copied.
    const std::string_view text = asText(raw, utf8);
    std::vector<std::string> cells(kRecordFields);
    int n = 0;
    forEachField(text, [&](std::string_view f) {
      cells[n++] = std::string(f);
      return n < kRecordFields;
    });
    if (reader_.record) reader_.record(std::move(cells));
  }

  // The end of the file: a library without a settings line has its names read as the system's.
  void finish() {
    if (legacy_) return;
    legacy_ = &fw::Encodings::SystemDefault();
    sendProjects();
  }

private:
  struct Name {
    std::string bytes;
    bool utf8;
  };

  std::string_view asText(std::string_view raw, bool utf8) {
    if (utf8) return raw;
    decoded_ = fw::decodeText(raw, *legacy_).text;
    return decoded_;
  }

  void sendProjects() {
    for (Name& name : projects_) {
      if (!reader_.project) break;
      reader_.project(name.utf8 ? std::move(name.bytes) : fw::decodeText(name.bytes, *legacy_).text);
    }
    projects_.clear();
  }

  const LibraryReader& reader_;
  const fw::TextEncoding* legacy_ = nullptr;  // known once the settings line is read
  std::vector<Name> projects_;                // the names before it, as written
  std::string decoded_;
};

// The position of the last CR or LF in `bytes`, or npos. Two vectorised searches from the end:
// find_last_of would look at each byte of a long line in turn.
size_t lastLineEnd(std::string_view bytes) {
  const auto* last = static_cast<const char*>(memrchr(bytes.data(), '\r', bytes.size()));
  const auto* lf = static_cast<const char*>(memrchr(bytes.data(), '\n', bytes.size()));
  if (!last || (lf && lf > last)) last = lf;
  return last ? static_cast<size_t>(last - bytes.data()) : std::string_view::npos;
}

// Every mark at the start: an editor that adds one to a file that had one already must not cost
// the first line.
void skipByteOrderMarks(std::string_view& bytes) {
  while (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
}

}  // namespace

void readLibraryFile(std::string_view bytes, const LibraryReader& reader) {
  skipByteOrderMarks(bytes);
  LineReader lines(reader);
  const bool allUtf8 = fw::firstInvalidUtf8Byte(bytes) < 0;
  forEachRawLine(bytes, [&](std::string_view line) {
    lines.line(line, allUtf8 || fw::firstInvalidUtf8Byte(line) < 0);
    return true;
  });
  lines.finish();
}

bool readLibraryFromFile(const std::filesystem::path& file, const LibraryReader& reader, std::string* why,
                     size_t pieceBytes) {
  LineReader lines(reader);
  std::string held;       // the bytes read and not yet gone through: at most a piece and a line
  size_t from = 0;        // where in held those not yet gone through begin
  size_t unsearched = 0;  // where in held those not yet searched for a line end begin
  bool started = false;
  // Goes through the whole lines held; at the end of the file, through the rest as well.
  auto takeLines = [&](bool atEnd) {
    std::string_view rest = std::string_view(held).substr(from);
    if (!started) {
      skipByteOrderMarks(rest);
      // Two bytes of a mark may be all that has come so far.
      if (!atEnd && rest.size() < kUtf8Bom.size() && kUtf8Bom.starts_with(rest)) {
        from = held.size() - rest.size();
        return;
      }
      started = true;
    }
    const size_t restAt = held.size() - rest.size();
    size_t end = rest.size();
    if (!atEnd) {
      // Up to the last line end. Only the bytes come since the last search are searched: a line
      // of 40 MB without an end would otherwise be searched again at every piece, which costs the
      // square of its length. The bytes before hold no line end but a CR that ended them, whose
      // LF may have come with this piece.
      const size_t searchAt = std::max(unsearched, restAt) - restAt;
      const std::string_view fresh = rest.substr(searchAt);
      size_t last = lastLineEnd(fresh);
      if (last != std::string_view::npos && last + 1 == fresh.size() && fresh[last] == '\r')
        last = lastLineEnd(fresh.substr(0, last));
      end = last == std::string_view::npos ? 0 : searchAt + last + 1;
      unsearched = held.size() - (held.ends_with('\r') ? 1 : 0);
    }
    const std::string_view whole = rest.substr(0, end);
    const bool allUtf8 = fw::firstInvalidUtf8Byte(whole) < 0;
    forEachRawLine(whole, [&](std::string_view line) {
      lines.line(line, allUtf8 || fw::firstInvalidUtf8Byte(line) < 0);
      return true;
    });
    from = restAt + end;
  };
  const bool read = fw::readFileInPieces(
      file, pieceBytes,
      [&](std::string_view piece) {
        held.erase(0, from);
        unsearched = std::max(unsearched, from) - from;
        from = 0;
        held += piece;
        takeLines(false);
      },
      why);
  if (!read) return false;
  takeLines(true);
  lines.finish();
  return true;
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
