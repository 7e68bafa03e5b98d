#include "platform/EditRecord.h"

#include <algorithm>

namespace fw {

std::pair<std::u32string_view, std::u32string_view> GappedText::slice(size_t from, size_t to) const {
  const size_t split = front.size();
  const std::u32string_view before =
      from < split ? front.substr(from, std::min(to, split) - from) : std::u32string_view();
  const std::u32string_view after =
      to > split ? back.substr(std::max(from, split) - split, to - std::max(from, split)) : std::u32string_view();
  return {before, after};
}

void EditRecord::Chars::prepend(std::u32string_view s) {
  if (s.size() > from_) {
    // Room before for as much again as there is, so that characters put before others one at a
    // time move each of those about once.
    const size_t room = s.size() + std::max<size_t>(size(), 16);
    std::u32string grown;
    grown.reserve(room + size());
    grown.resize(room);
    grown.append(view());
    buf_ = std::move(grown);
    from_ = room;
  }
  from_ -= s.size();
  std::copy(s.begin(), s.end(), buf_.begin() + static_cast<std::ptrdiff_t>(from_));
}

void EditRecord::settle(size_t upTo) {
  for (; shiftFrom_ < upTo; ++shiftFrom_) pieces_[shiftFrom_].start += shift_;
}

void EditRecord::edited(const GappedText& now, size_t start, size_t removed, size_t inserted) {
  const size_t end = start + removed;
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed);
  // The pieces [first, last) touch the edit: they end at or after its start and start at or
  // before its end. Starts and ends both grow through the pieces, as no two touch.
  size_t lo = 0, hi = pieces_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (endOf(mid) < start)
      lo = mid + 1;
    else
      hi = mid;
  }
  const size_t first = lo;
  hi = pieces_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (startOf(mid) <= end)
      lo = mid + 1;
    else
      hi = mid;
  }
  const size_t last = lo;
  settle(last);

  const auto put = [&now](Chars& was, size_t from, size_t to, bool before) {
    if (from >= to) return;
    const auto [a, b] = now.slice(from, to);
    if (before) {
      was.prepend(b);
      was.prepend(a);
    } else {
      was.append(a);
      was.append(b);
    }
  };
  if (first == last) {
    // Touching nothing recorded: the characters it removes are the text as it was.
    Piece piece;
    piece.start = static_cast<std::ptrdiff_t>(start);
    piece.length = inserted;
    put(piece.was, start, end, false);
    charBytes_ += piece.was.bytes();
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), std::move(piece));
  } else {
    // One piece from the touched ones and the edit. The characters between them, and those the
    // edit removes outside them, are the text as it was; what the edit removes inside a piece was
    // typed since, and goes. The largest old text is kept and the others put around it, so that a
    // long stretch joined again and again is not copied each time.
    size_t largest = first;
    for (size_t k = first; k < last; ++k) {
      charBytes_ -= pieces_[k].was.bytes();
      if (pieces_[k].was.size() > pieces_[largest].was.size()) largest = k;
    }
    const size_t from = std::min(start, startOf(first)), to = std::max(end, endOf(last - 1));
    Chars was = std::move(pieces_[largest].was);
    for (size_t k = largest; k-- > first;) {
      put(was, endOf(k), startOf(k + 1), true);
      was.prepend(pieces_[k].was.view());
    }
    put(was, start, startOf(first), true);
    for (size_t k = largest + 1; k < last; ++k) {
      put(was, endOf(k - 1), startOf(k), false);
      was.append(pieces_[k].was.view());
    }
    put(was, endOf(last - 1), end, false);
    charBytes_ += was.bytes();
    Piece& joined = pieces_[first];
    joined.start = static_cast<std::ptrdiff_t>(from);
    joined.length = to - from - removed + inserted;
    joined.was = std::move(was);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                  pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  }
  // The pieces after the edit move by delta. shiftFrom_ was at least `last`, and still names the
  // same piece; whichever stretch after the edit is shorter is brought up to date.
  shiftFrom_ = shiftFrom_ + 1 - (last - first);
  const size_t count = pieces_.size();
  if (shiftFrom_ - (first + 1) <= count - shiftFrom_) {
    for (size_t k = first + 1; k < shiftFrom_; ++k) pieces_[k].start += delta;
    shift_ += delta;
  } else {
    for (size_t k = shiftFrom_; k < count; ++k) pieces_[k].start += shift_;
    shiftFrom_ = first + 1;
    shift_ = delta;
  }
  if (shiftFrom_ == count) shift_ = 0;
}

void EditRecord::clear() {
  std::vector<Piece>().swap(pieces_);
  shiftFrom_ = 0;
  shift_ = 0;
  charBytes_ = 0;
}

namespace {

void appendSlice(std::u32string& out, const GappedText& text, size_t from, size_t to) {
  const auto [a, b] = text.slice(from, to);
  out.append(a);
  out.append(b);
}

}  // namespace

void EditRecord::appendStretch(std::u32string& out, const GappedText& now) const {
  for (size_t k = 0; k < pieces_.size(); ++k) {
    if (k > 0) appendSlice(out, now, endOf(k - 1), startOf(k));
    out.append(pieces_[k].was.view());
  }
}

std::u32string EditRecord::textBefore(const GappedText& now, size_t room) const {
  size_t size = now.size();
  for (size_t k = 0; k < pieces_.size(); ++k) size = size - pieces_[k].length + pieces_[k].was.size();
  std::u32string out;
  out.reserve(size + room);
  const size_t from = pieces_.empty() ? now.size() : startOf(0);
  const size_t to = pieces_.empty() ? now.size() : endOf(pieces_.size() - 1);
  appendSlice(out, now, 0, from);
  appendStretch(out, now);
  appendSlice(out, now, to, now.size());
  return out;
}

}  // namespace fw
