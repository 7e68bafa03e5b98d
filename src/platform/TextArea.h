#pragma once
// The styled multi-line text field of the head and body editors. Positions count characters; the text
// is kept as characters so that selections, colour runs and line lookups never rescan the text.
// Line ends are CR. Changing the text or the selection from code raises TextChange and SelChange as
// typing and clicking do; colouring raises nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Control.h"
#include "platform/EditRecord.h"
#include "platform/Graphics.h"

namespace fw {

class TextArea : public Control {
public:
  TextArea(Window* w, std::string name) : Control(w, std::move(name)) { AcceptFocus = true; }

  bool Border = true;
  bool Styled = true;

  // The whole text, UTF-8.
  const std::string& Text() const;
  void SetText(const std::string& text);

  // The whole text as it was at a moment, taken without copying it. While the area goes on, it is
  // the record of what the area's edits since then changed: the stretches they replaced, each with
  // the characters it held, adjacent edits joined. The text as it was is built only when asked
  // for. A record that would outgrow the text gives way to one copy of the text as it was; a text
  // set whole, or the area's end, leaves the snapshot the characters that went, with its record.
  // An area is recorded for one snapshot at a time: taking one of it, or of another area into the
  // same snapshot, ends the record before.
  class Snapshot {
  public:
    Snapshot() = default;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot() { clear(); }
    // Holds no text any more (the empty text); the area it was taken of is recorded no more.
    void clear();
    int length() const { return length_; }
    // The text, UTF-8.
    std::string text() const;
    // Whether it is still the record of an area's edits, rather than a text of its own.
    bool recording() const { return area_ != nullptr; }

  private:
    friend class TextArea;
    // The text the record is of: the area's as it stands, or the characters kept.
    GappedText now() const;
    std::u32string chars(size_t room) const;
    // The area is recorded no more: the snapshot keeps its text as a copy, or keeps `chars`, the
    // area's characters as they stood, which the area lets go.
    void keepCopy();
    void keep(std::u32string&& chars, size_t gapAt, size_t gapLen);
    TextArea* area_ = nullptr;
    std::u32string kept_;
    size_t keptGapAt_ = 0, keptGapLen_ = 0;
    EditRecord record_;
    int length_ = 0;
  };
  ~TextArea() override;
  // Takes `s` of this text: what `s` held before goes, and so does the record of this area that
  // another snapshot held (that one keeps a copy). Costs no copy of the text, here or at any edit.
  void takeSnapshot(Snapshot& s);
  // A whole text as the area holds it, made apart from the area (on any thread, before anything
  // changes): turning a page of hundreds of megabytes into characters takes a while, and the room
  // for them is asked of the system there.
  struct Characters {
    std::u32string chars;       // CR line ends
    std::vector<Color> colors;  // empty: the text colour everywhere
    // The colour typed text takes (textColor); none: the area's stays.
    std::optional<Color> textColor;
    // The selection and the line scrolled to.
    struct Place {
      int selStart = 0, selLength = 0, scroll = 0;
    } place;
  };
  // Each character takes `colour`, which becomes the text colour of the area it goes to.
  static Characters charactersOf(std::string_view utf8, Color colour);
  // Sets the text to `c`, as SetText does, and leaves in `c` the text the area held, with its
  // colours and text colour: giving it back to this call puts the text before back as it was. A failure on the way
  // (the view's, or no room for the colours) leaves the area's text as it was, or as `c` had it
  // with `c` the text before: either way, giving `c` back once more ends with the text before.
  void swapCharacters(Characters& c);
  // Between the pieces a view takes a text set whole in: the moment to let the windows be painted
  // and a stop be taken. While set, a view that shows a whole text in pieces calls it between them,
  // and leaves the rest unshown when it says false; the text is then to be set back.
  std::function<bool()> betweenPieces;

  // Sets the text to the snapshot's, as SetText does with a text. A snapshot of this area is put
  // back as one replacement of the stretch its edits touched, which the view shows as one edit.
  // The snapshot keeps its text and records the edits after this.
  void restore(Snapshot& s);
  // The whole text as characters; the reference holds until the text changes or charsFrom is called.
  const std::u32string& chars() const;
  // The characters from `pos` (clamped) to the end, as one stretch and without copying the text.
  // Cheap near the last edit: a run of edits and searches going forward through a large text (a
  // replace session) moves each character about once in all. Holds until the next change of the
  // text or call of chars or charsFrom.
  std::u32string_view charsFrom(int pos) const;
  int Length() const { return static_cast<int>(text_.size() - gapLen_); }
  // The character at `pos` (0 <= pos < Length()), wherever the last edit left its gap.
  char32_t charAt(int pos) const { return charAt(static_cast<size_t>(pos)); }

  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  // Out-of-range values clamp. Setting the start keeps no selection length.
  void SetSelStart(int pos);
  void SetSelLength(int len);
  void select(int start, int length);  // one selection change
  std::string SelText() const;
  // Replaces the selection (inserts at the caret when nothing is selected); the caret then stands
  // after the new text.
  void SetSelText(const std::string& text);

  // Colours: the whole text, or the selection. Neither counts as a change of the text.
  void SetTextColor(Color c);
  void SetSelTextColor(Color c);
  // Colours a range in one go (colour coding applies thousands of these).
  void colorRange(int start, int length, Color c);
  Color colorAt(int pos) const;
  const std::vector<Color>& colors() const;
  // The colour typed and inserted text takes: the last SetTextColor's.
  Color textColor() const { return defaultColor_; }
  // The characters [from, to) whose colours changed since the view last asked, moved with the edits
  // made since; false when none did. A view that shows colours asks at every Colors change.
  bool takeColorChanges(int& from, int& to);
  // Several colour changes as one update of the view.
  void beginColorUpdate() { ++colorBatch_; }
  void endColorUpdate();

  // Lines, 0-based; a line ends after a CR.
  int LineNumAtCharPos(int pos) const;
  int lineCount() const;
  int lineStart(int line) const;
  int ScrollPosition() const { return scroll_; }
  void SetScrollPosition(int line);

  // Events.
  std::function<void()> onTextChange;
  std::function<void()> onSelChange;
  std::function<bool(int x, int y)> onMouseDown;  // true: the control ignores the press
  std::function<void()> onMouseEnter;

  // User entry.
  void userType(const std::string& text);  // replaces the selection, as typing or pasting does
  void userSelect(int start, int length);
  // A press at (x, y); `pos` is where it would put the caret. Returns whether the control took it.
  // `keepSelection`: the editor places the selection itself (a press in the selection, which may
  // start to drag it, or a Shift+press, which extends it); the press does not put the caret at `pos`.
  bool userMouseDown(int x, int y, int pos, bool contextual = false, bool keepSelection = false);
  void userDropText(const std::string& text, int pos);
  void userMouseEnter() ;

  // Internal: the view changed the text itself (an edit of the widget's own); replace [start,
  // start+removed) with `inserted` and take the selection it reports.
  void peerEdited(int start, int removed, const std::u32string& inserted, int selStart, int selLength);
  uint64_t revision() const { return revision_; }
  // The last edit of the text: [start, start + removed) became `inserted` characters, which made
  // `revision`. A view that showed the revision before it needs only this edit, not a comparison of
  // whole texts; a text set whole records the stretch where it differs from the text before.
  struct Change {
    uint64_t revision = 0;
    int start = 0, removed = 0, inserted = 0;
  };
  const Change& lastChange() const { return lastChange_; }

private:
  void replace(int start, int removed, std::u32string_view inserted, Color colour);
  // The characters of an edit put in place, the gap moved to it: no record, lines or events.
  void putInGap(size_t start, size_t removed, std::u32string_view inserted, Color colour);
  // The whole text set to `u`, which has CR line ends and `room` spare places for the first edit.
  void setChars(std::u32string u, size_t room);
  // What a text set whole does once its characters, their colours and the change's record are in
  // place: the selection and scroll go to the start, and the change is told.
  void textSetWhole();
  GappedText gapped() const;
  void colorsChanged(int from, int to);
  void setSelection(int start, int length, bool raiseEvent);
  void invalidateLines() { linesValid_ = false; }
  void buildLines() const;
  int lineStartAt(size_t line) const;
  void shiftLines(int pos, int delta);
  char32_t charAt(size_t pos) const { return pos < gapAt_ ? text_[pos] : text_[pos + gapLen_]; }
  void moveGap(size_t to) const;
  void closeGap() const;

  // The characters and their colours, with one gap of gapLen_ unused places before character
  // gapAt_. An edit moves the gap to itself and fills or widens it there, so edits near each other
  // move only the text between them; a flat string moves everything after every edit, which makes
  // thousands of replacements in a large page cost thousands of pages. Reading the whole text
  // closes the gap.
  mutable std::u32string text_;
  Snapshot* recorder_ = nullptr;  // the snapshot that records this area's edits
  mutable std::vector<Color> colors_;
  mutable size_t gapAt_ = 0;
  mutable size_t gapLen_ = 0;
  Color defaultColor_{};
  int selStart_ = 0;
  int selLength_ = 0;
  int scroll_ = 0;
  int colorBatch_ = 0;
  bool colorsDirty_ = false;
  uint64_t revision_ = 0;
  Change lastChange_;
  int colorsChangedFrom_ = 0, colorsChangedTo_ = 0;  // empty when equal
  mutable std::string utf8_;
  mutable bool utf8Valid_ = true;
  // Where each line starts. An edit that adds or removes no line end only moves the starts after
  // it: entries from shiftFrom_ on are shift_ short of the true start, and are brought up to date
  // only as far as later edits and lookups need.
  mutable std::vector<int> lineStarts_;
  mutable bool linesValid_ = false;
  mutable size_t shiftFrom_ = 0;
  mutable int shift_ = 0;
};

}  // namespace fw
