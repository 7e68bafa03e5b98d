/*
 * The Define Style sheet lays out its controls and keeps three chosen colours in members that
 * their swatches paint. On OK it turns the checked groups into one CSS rule for an id and stores
 * it in styleString. Each group's checkbox enables or disables that group's controls. OK and
 * Cancel record ButtonPressed and only hide the sheet, so the opener can still read styleString
 * and the id before its scope closes the sheet.
 */
#include "markup/StyleDialog.h"

#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "markup/SheetDesign.h"
#include "platform/Strings.h"

namespace tessary {

using namespace markup;

namespace {

void enable(std::initializer_list<fw::Control*> group, bool on) {
  for (fw::Control* c : group) c->SetEnabled(on);
}

std::string rgb(const fw::Color& c) {
  return "rgb(" + fw::Str(c.r) + "," + fw::Str(c.g) + "," + fw::Str(c.b) + ")";
}

// Each radio sits on the same row, top 68, beside the Position box.
void designRadio(fw::RadioButton& radio, int left, int width, const char* caption, bool on) {
  radio.setBounds(left, 68, width, 20);
  radio.SetCaption(caption);
  radio.setValueSilently(on);
}

// Swatches are 20 by 20 and start disabled; the Color, Border and Text checkboxes turn them on.
void designSwatch(fw::Canvas& swatch, int left, int top) {
  swatch.setBounds(left, top, 20, 20);
  swatch.SetEnabled(false);
}

}  // namespace

StyleDialog::StyleDialog() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(470, 389);
  setDesignTitle("Define Style");

  designLabel(StaticText1, 64, 20, 80, 20, "Style Name:", fw::Align::Right);
  designField(styleID, 156, 19, 182, 22);
  designCheckBox(visibility, 350, 20, 80, 20, "is visible", true);
  Canvas1.setBounds(20, 15, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  designSeparator(Separator1, 20, 52, 430, 4);
  designLabel(StaticText3, 132, 117, 30, 20, "Left:", fw::Align::Right);
  designField(leftCoord, 174, 116, 40, 22, "0");
  designLabel(StaticText4, 117, 151, 45, 20, "Top:", fw::Align::Right);
  designField(topCoord, 174, 150, 40, 22, "0");
  designLabel(StaticText5, 246, 117, 45, 20, "Width:", fw::Align::Right);
  designField(widthCoord, 303, 116, 40, 22, "600");
  designField(heightCoord, 303, 150, 40, 22, "400");
  designLabel(StaticText6, 241, 151, 50, 20, "Height:", fw::Align::Right);
  designSeparator(Separator2, 231, 121, 3, 55);
  designRadio(absolute, 122, 80, "absolute", true);
  designRadio(fixed, 228, 60, "Fixed", false);
  designRadio(relative, 335, 70, "Relative", false);
  designSeparator(Separator3, 117, 100, 333, 4);
  designField(fontSize, 300, 258, 40, 22, "16");
  designLabel(StaticText7, 256, 259, 35, 20, "Size:", fw::Align::Right);
  designSwatch(bgColor, 228, 205);
  designCheckBox(border, 265, 205, 65, 20, "Border:", false);
  designField(bdrSize, 337, 204, 30, 22, "0");
  // Off at design to match the Border box, which starts unchecked; border_Action turns it on
  // together with the box.
  bdrSize.SetEnabled(false);
  designSwatch(bdrColor, 374, 205);
  designSeparator(Separator4, 20, 188, 430, 4);
  designSeparator(Separator5, 20, 327, 430, 4);
  designButton(okButton, 371, 345, 69, 20, "OK");
  okButton.Default = true;
  designButton(cancelButton, 290, 345, 69, 20, "Cancel");
  cancelButton.Cancel = true;
  designCheckBox(bgnd, 156, 205, 60, 20, "Color", false);
  designLabel(StaticText8, 20, 205, 80, 20, "Background:");
  designCheckBox(colorText, 156, 290, 60, 20, "Color", false);
  designSwatch(fontColor, 228, 291);
  designPopup(fontStyle, 355, 259, 85, {"normal", "italic", "bold"});
  designPopup(fontFamily, 120, 259, 125, {"serif", "sans-serif", "cursive", "fantasy", "monospace"});
  designSeparator(Separator6, 20, 241, 430, 4);
  designPopup(alignText, 360, 290, 80, {"left", "right", "center", "justify"});
  designLabel(StaticText9, 276, 290, 75, 20, "Alignment:", fw::Align::Right);
  designCheckBox(positionBox, 20, 68, 80, 20, "Position", true);
  designCheckBox(textFormat, 20, 259, 80, 20, "Text", true);

  Canvas1.onOpen = [this] { Canvas1_Open(); };
  // Each listed field gets the application's default font as it opens.
  for (fw::TextField* field : {&styleID, &leftCoord, &topCoord, &widthCoord, &heightCoord, &fontSize, &bdrSize})
    field->onOpen = [this, field] { textField_Open(*field); };
  bindSwatch(bgColor, theBgColor);
  bindSwatch(bdrColor, theBdrColor);
  bindSwatch(fontColor, theFontColor);
  okButton.onAction = [this] { okButton_Action(); };
  cancelButton.onAction = [this] { cancelButton_Action(); };
  positionBox.onAction = [this] { positionBox_Action(); };
  bgnd.onAction = [this] { bgnd_Action(); };
  border.onAction = [this] { border_Action(); };
  textFormat.onAction = [this] { textFormat_Action(); };
  colorText.onAction = [this] { colorText_Action(); };
}

void StyleDialog::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void StyleDialog::textField_Open(fw::TextField& field) { field.SetTextFont(App().setDefaultFont()); }

void StyleDialog::bindSwatch(fw::Canvas& swatch, fw::Color& colour) {
  // Each opening resets the colour to white, so a colour picked the last time does not carry over.
  swatch.onOpen = [&colour] { colour = fw::RGB(255, 255, 255); };
  swatch.onMouseDown = [](int, int) { return true; };  // so that the release comes here
  // The picker starts from the current colour; cancelling it leaves both the colour and the swatch
  // as they were.
  swatch.onMouseUp = [&swatch, &colour](int, int) {
    fw::Color picked = colour;
    if (!fw::driver().pickColor("Select a color:", picked)) return;
    colour = picked;
    swatch.Refresh();
  };
  // A grey one-pixel frame, then the colour filled 2 pixels inside it: a 20 by 20 swatch shows a
  // 16 by 16 square.
  swatch.onPaint = [&swatch, &colour](fw::Graphics& g) {
    g.ForeColor = fw::RGB(165, 165, 165);
    g.DrawRect(0, 0, swatch.Width() - 1, swatch.Height() - 1);
    g.ForeColor = colour;
    g.FillRect(2, 2, swatch.Width() - 4, swatch.Height() - 4);
  };
}

void StyleDialog::okButton_Action() {
  ButtonPressed = "OK";
  // With the design values, Position on and absolute chosen, the id box gives "#box
  // {position:absolute; left:0; top:0; width:600; height:400; visibility:visible}"; the field
  // texts go in as typed, with no units added.
  std::string rule = "#" + styleID.Text() + " {";
  if (positionBox.Value()) {
    if (absolute.Value()) rule += "position:absolute;";
    if (fixed.Value()) rule += "position:fixed;";
    if (relative.Value()) rule += "position:relative;";
    rule += " left:" + leftCoord.Text() + ";" + " top:" + topCoord.Text() + ";" + " width:" + widthCoord.Text() + ";" +
            " height:" + heightCoord.Text() + "; ";
  }
  if (bgnd.Value()) rule += "background:" + rgb(theBgColor) + "; ";
  // The border size serves as both the border width and the padding.
  if (border.Value())
    rule += "border:solid " + bdrSize.Text() + " " + rgb(theBdrColor) + ";" + " padding:" + bdrSize.Text() + "; ";
  if (textFormat.Value()) {
    rule += "font: " + fontStyle.Text() + " " + fontSize.Text() + " " + fontFamily.Text() + "; ";
    if (colorText.Value()) rule += "color:" + rgb(theFontColor) + "; ";
    rule += "text-align:" + alignText.Text() + "; ";
  }
  // The visibility part is written on every OK and comes last, so the rule closes right after it.
  rule += visibility.Value() ? "visibility:visible" : "visibility:hidden";
  styleString = rule + "}";
  // Hidden rather than closed: the opener reads styleString and styleID, and then its ClosedAtEnd
  // closes the sheet.
  Hide();
}

void StyleDialog::cancelButton_Action() {
  ButtonPressed = "Cancel";
  Hide();
}

void StyleDialog::positionBox_Action() {
  // Unchecking Position disables the radios, the four coordinate fields and their labels; OK then
  // leaves position out of the rule.
  enable({&absolute, &fixed, &relative, &StaticText3, &StaticText4, &StaticText5, &StaticText6, &leftCoord, &topCoord,
          &widthCoord, &heightCoord},
         positionBox.Value());
}

void StyleDialog::bgnd_Action() { bgColor.SetEnabled(bgnd.Value()); }

void StyleDialog::border_Action() { enable({&bdrSize, &bdrColor}, border.Value()); }

// Text off disables the font, size, style, colour and alignment controls, and OK then writes no
// font, color or text-align.
void StyleDialog::textFormat_Action() {
  enable({&fontFamily, &StaticText7, &fontSize, &fontStyle, &colorText, &fontColor, &StaticText9, &alignText},
         textFormat.Value());
}

void StyleDialog::colorText_Action() { fontColor.SetEnabled(colorText.Value()); }

}  // namespace tessary
