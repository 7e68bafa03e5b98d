#pragma once
// What the edits of a text changed since a moment, so that the text as it was then can be built
// again when it is asked for, without a copy of the text having been made at that moment: a page
// of many megabytes is clicked into, and typed into, far more often than its old text is wanted.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

// A text held with a gap in it, as the editors hold theirs: the characters before the gap, then
// those after it.
struct GappedText {
  std::u32string_view front, back;
  size_t size() const { return front.size() + back.size(); }
  // The characters [from, to), as the part before the gap and the part after it.
  std::pair<std::u32string_view, std::u32string_view> slice(size_t from, size_t to) const;
};

// The stretches of the text now that edits replaced, each with the characters it held before, in
// the order of the text; no two touch, for an edit that touches or overlaps stretches joins them
// into one with it. The text as it was is the text now with every stretch put back.
class EditRecord {
public:
  // [start, start + removed) of `now`, the text as it stands before the edit, becomes `inserted`
  // characters.
  void edited(const GappedText& now, size_t start, size_t removed, size_t inserted);
  void clear();
  bool empty() const { return pieces_.empty(); }
  // The memory the record holds, in bytes.
  size_t bytes() const { return pieces_.capacity() * sizeof(Piece) + charBytes_; }

  // The stretches, last first (so that putting each back moves none of those still to come):
  // `put(start, length, was)` for [start, start + length) of the text now, which held `was`.
  template <class Put>
  void eachFromLast(Put put) const {
    for (size_t k = pieces_.size(); k-- > 0;) put(startOf(k), pieces_[k].length, pieces_[k].was.view());
  }
  // The whole text as it was, with `room` places to spare after it.
  std::u32string textBefore(const GappedText& now, size_t room = 0) const;

private:
  // Characters that grow at either end in about constant time a character: a run of Backspace
  // puts the characters it takes before those already kept, a run of Delete after them.
  class Chars {
  public:
    std::u32string_view view() const { return std::u32string_view(buf_).substr(from_); }
    size_t size() const { return buf_.size() - from_; }
    size_t bytes() const { return buf_.capacity() * sizeof(char32_t); }
    void append(std::u32string_view s) { buf_.append(s); }
    void prepend(std::u32string_view s);

  private:
    std::u32string buf_;
    size_t from_ = 0;  // buf_ before it is room
  };
  struct Piece {
    std::ptrdiff_t start = 0;  // in the text now, less shift_ from shiftFrom_ on
    size_t length = 0;         // in the text now
    Chars was;
  };

  size_t startOf(size_t k) const {
    return static_cast<size_t>(pieces_[k].start + (k >= shiftFrom_ ? shift_ : 0));
  }
  size_t endOf(size_t k) const { return startOf(k) + pieces_[k].length; }
  // Brings the starts of the pieces before `upTo` up to date.
  void settle(size_t upTo);
  void appendStretch(std::u32string& out, const GappedText& now) const;

  std::vector<Piece> pieces_;
  // An edit moves every piece after it. The pieces from shiftFrom_ on are shift_ short of their
  // true starts, and are brought up to date only as far as later edits need, so that edits going
  // forward through the text (a replace session) or typing before many pieces touch few of them.
  size_t shiftFrom_ = 0;
  std::ptrdiff_t shift_ = 0;
  size_t charBytes_ = 0;
};

}  // namespace fw
