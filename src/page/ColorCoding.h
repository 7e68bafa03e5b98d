#pragma once
// Colour coding of the page source: one fixed scheme for each editor, run on demand over the whole
// text, never while typing.
//
// Head: black text; maroon style rule bodies ("{" through "}", only those opening before the first
// "</style>"); purple function names (after "function", up to "(").
// Body: blue text; black tags ("<" through ">"); then, each over the last, purple after "href=",
// maroon after "id=" (up to the next ">"), orange from "embed" and green from "img" up to the next ">".
// Every pattern is matched ignoring letter case, anywhere, also inside longer words.
#include <span>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"

namespace fw {
class TextArea;
}

namespace tessary {

enum class CodedEditor { Head, Body };

namespace codeColors {
inline constexpr fw::Color Black = fw::RGB(0, 0, 0);
inline constexpr fw::Color Maroon = fw::RGB(128, 0, 0);
inline constexpr fw::Color Purple = fw::RGB(128, 0, 128);
inline constexpr fw::Color Blue = fw::RGB(0, 0, 255);
inline constexpr fw::Color Orange = fw::RGB(255, 125, 0);
inline constexpr fw::Color Green = fw::RGB(0, 128, 0);
}  // namespace codeColors

// A stretch of text in one colour; start and length count characters from 0.
struct ColorRun {
  int start;
  int length;
  fw::Color color;
  friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

// The editor's base colour: the colour of the whole text before the runs, and of text typed later.
fw::Color baseColor(CodedEditor editor);

// The runs that colour `text`, in the order they are painted: a later run paints over an earlier
// one. The first run is the base colour over the whole text (empty for an empty text); no other run
// is empty. Each pattern is searched once through the text, so the cost grows with the text alone.
std::vector<ColorRun> colorRuns(std::u32string_view text, CodedEditor editor);

// The colours applyColorCoding gives an editor that holds `text`, one for each character, written
// into `colours` (as long as the text): made apart from the editor, on any thread, for a text about
// to go into it, so that a large page costs the window nothing to colour.
void colorCharacters(std::u32string_view text, CodedEditor editor, std::span<fw::Color> colours);

// Paints the editor's text in one update of the view. The base colour becomes the colour of text
// typed later. Text and selection stay as they are, so colouring is no edit: it marks nothing
// changed and leaves nothing to undo.
void applyColorCoding(fw::TextArea& area, CodedEditor editor);

}  // namespace tessary
