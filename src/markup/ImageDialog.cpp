/*
 * Builds the Define Image sheet, which turns a picture file into an img tag with optional link and
 * script attributes. The constructor lays out the controls and binds their handlers. Event_Open
 * takes the file path from PartsDrawer's theclip, reads the picture's size, and fills in the name
 * and both size fields, or sets stopped, unreadable or refusal instead. The size fields keep their
 * proportion: a field records its value when it gains focus, and the other side is rescaled when
 * it loses focus. OK assembles imageString and sets ButtonPressed before hiding, so the caller
 * reads both once the sheet is gone.
 */
#include "markup/ImageDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "app/WaitMessage.h"
#include "markup/SheetDesign.h"
#include "parts/PartsDrawer.h"
#include "platform/Picture.h"
#include "platform/Strings.h"

namespace tessary {

using namespace markup;

namespace {

// A size the rescale can work with: a whole number of pixels above 0.
std::optional<double> sizeIn(const std::string& text) {
  // Input that is not a number yields nothing, and so do "0" and "-5"; "120" yields 120.0.
  const std::optional<int> v = wholeNumber(text);
  if (!v || *v <= 0) return std::nullopt;
  return *v;
}

}  // namespace

ImageDialog::ImageDialog() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(375, 362);
  setDesignTitle("Define Image");

  designLabel(StaticText1, 64, 20, 80, 20, "Image:", fw::Align::Right);
  designField(imageID, 156, 19, 182, 22);
  Canvas1.setBounds(20, 15, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  designSeparator(Separator1, 20, 52, 329, 4);
  designLabel(StaticText5, 127, 70, 45, 20, "Width:", fw::Align::Right);
  designField(widthCoord, 184, 69, 40, 22, "60");
  designField(heightCoord, 298, 69, 40, 22, "60");
  designLabel(StaticText6, 236, 70, 50, 20, "Height:", fw::Align::Right);
  designCheckBox(border, 209, 104, 65, 20, "Border:", false);
  designField(bdrSize, 281, 103, 30, 22, "0");
  designSeparator(Separator5, 46, 219, 302, 4);
  designButton(okButton, 280, 318, 69, 20, "OK");
  okButton.Default = true;
  designButton(cancelButton, 199, 318, 69, 20, "Cancel");
  cancelButton.Cancel = true;
  designSeparator(Separator2, 46, 136, 303, 4);
  designField(theAction, 46, 186, 301, 22, "http://");
  // The link field and its pop-up stay disabled until isLink_Action turns them on.
  theAction.SetEnabled(false);
  designButton(PushButton1, 20, 318, 100, 20, "View Image");
  designPopup(PopupMenu1, 125, 154, 82, {"Link", "Script"});
  PopupMenu1.SetEnabled(false);
  // Tabbing through the sheet passes the link pop-up by: its focus would put "http://" back over
  // the link just typed.
  PopupMenu1.AcceptFocus = false;
  designCheckBox(isLink, 46, 154, 60, 20, "Action", false);
  designSeparator(Separator3, 50, 305, 302, 4);
  designField(theScript, 50, 272, 301, 22);
  // The script field and its event pop-up follow hasScript in the same way.
  theScript.SetEnabled(false);
  designPopup(PopupMenu2, 129, 240, 132,
              {"onClick", "onMouseDown", "onMouseUp", "onMouseOver", "onMouseOut", "onMouseMove", "onKeyPress",
               "onKeyDown", "onKeyUp"});
  PopupMenu2.SetEnabled(false);
  designCheckBox(hasScript, 50, 240, 60, 20, "Script", false);
  designPopup(alignSet, 86, 105, 85, {"left", "center", "right"});
  designLabel(StaticText2, 46, 105, 40, 20, "Align:");

  // The lambda captures the field pointer by value, so each handler sets the font of its own
  // field.
  for (fw::TextField* field : {&imageID, &widthCoord, &heightCoord, &bdrSize, &theAction, &theScript})
    field->onOpen = [field] { field->SetTextFont(App().setDefaultFont()); };
  Canvas1.onOpen = [this] { Canvas1_Open(); };
  widthCoord.onGotFocus = [this] { widthCoord_GotFocus(); };
  widthCoord.onLostFocus = [this] { widthCoord_LostFocus(); };
  heightCoord.onGotFocus = [this] { heightCoord_GotFocus(); };
  heightCoord.onLostFocus = [this] { heightCoord_LostFocus(); };
  okButton.onAction = [this] { okButton_Action(); };
  cancelButton.onAction = [this] { cancelButton_Action(); };
  PushButton1.onAction = [this] { PushButton1_Action(); };
  PopupMenu1.onGotFocus = [this] { PopupMenu1_GotFocus(); };
  PopupMenu1.onChange = [this] { PopupMenu1_Change(); };
  isLink.onAction = [this] { isLink_Action(); };
  hasScript.onAction = [this] { hasScript_Action(); };
}

void ImageDialog::Event_Open() {
  const std::string path = PartsDrawer::get().theclip;
  // Only a path beginning with '/' is looked up; any other clip leaves the sheet with its
  // defaults, such as 60 by 60.
  fw::Ref<fw::FolderItem> file = path.empty() || path.front() != '/' ? nullptr : fw::GetFolderItem(path);
  if (file.isNil()) return;
  // From the file's header alone, looked at apart from the window's thread; a size no page can hold
  // is taken for no picture at all.
  fw::PictureSizeLook look;
  {
    // The wait message lives only in this block, so it is gone before the outcome is acted on.
    ReadingWait wait(file->Name());
    look = fw::Picture::sizeOfFile(file->path(), wait.step);
  }
  using Outcome = fw::PictureSizeLook::Outcome;
  // A missing file leaves everything unset; a stopped read only raises stopped.
  if (look.outcome == Outcome::Missing) return;
  if (look.outcome == Outcome::Stopped) {
    stopped = true;
    return;
  }
  theImage = file;
  imageID.SetText(file->Name());
  // Whatever the outcome, the file's name is already in imageID, and refusal holds a reason when
  // one is known.
  if (look.outcome == Outcome::TooLong) refusal = readTookTooLong();
  if (look.outcome == Outcome::NoSize && !look.why.empty()) refusal = "It " + look.why + ".";
  // Any outcome other than Size, or a size that placeableSize rejects, marks the picture
  // unreadable and keeps the default sizes.
  if (look.outcome != Outcome::Size || !placeableSize(look.size.width, look.size.height)) {
    unreadable = true;
    return;
  }
  widthCoord.SetText(fw::Str(look.size.width));
  heightCoord.SetText(fw::Str(look.size.height));
}

void ImageDialog::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

// The stored value is the side's size at the moment it gains focus; a value of 0 or less makes
// rescale do nothing.
void ImageDialog::rememberScale(const fw::TextField& field) { scaleDenominator = fw::CLong(fw::Val(field.Text())); }

void ImageDialog::rescale(const fw::TextField& left, fw::TextField& other) {
  // With a size that is empty, zero or no number there is no proportion to keep: the other side
  // stays as the person left it.
  const std::optional<double> changed = sizeIn(left.Text()), kept = sizeIn(other.Text());
  if (!changed || !kept || scaleDenominator <= 0) return;
  // Worked example: width focused at 200 with height 150, then width changed to 100, gives a
  // factor of 0.5 and a height of 75.
  const double factor = *changed / scaleDenominator;
  const double scaled = std::round(*kept * factor);
  // A result beyond the int32 range leaves the other field unchanged.
  if (scaled > INT32_MAX) return;
  // A side of a picture is at least one pixel, however thin the other side makes it.
  other.SetText(fw::Str(static_cast<long long>(std::max(1.0, scaled))));
}

void ImageDialog::widthCoord_GotFocus() { rememberScale(widthCoord); }

void ImageDialog::heightCoord_GotFocus() { rememberScale(heightCoord); }

void ImageDialog::widthCoord_LostFocus() { rescale(widthCoord, heightCoord); }

void ImageDialog::heightCoord_LostFocus() { rescale(heightCoord, widthCoord); }

void ImageDialog::okButton_Action() {
  // A size field still being edited rescales the other before anything is read.
  SetFocus();
  const std::string image = "<img src=\"" + imageID.Text() + "\" width=" + widthCoord.Text() +
                            " height=" + heightCoord.Text() + " border=" + bdrSize.Text() +
                            " align=" + alignSet.Text();
  const std::string link = isLink.Value() ? "<a href=\"" + theAction.Text() + "\">" : std::string();
  const std::string script =
      hasScript.Value() ? " " + PopupMenu2.Text() + "=\"" + theScript.Text() + "\"" : std::string();
  // With a link, the result is <a href="…"><img src="…" … onClick="…"></a>; only src, href and the
  // script value are quoted.
  imageString = link.empty() ? image + script + ">" : link + image + script + "></a>";
  ButtonPressed = "OK";
  Hide();
}

void ImageDialog::cancelButton_Action() {
  ButtonPressed = "Cancel";
  Hide();
}

void ImageDialog::PushButton1_Action() {
  // The image is opened only while the file still exists.
  if (!theImage.isNil() && theImage->Exists()) App().openFile(theImage);
}

// Focusing the pop-up would overwrite the typed link, which is why AcceptFocus is off.
void ImageDialog::PopupMenu1_GotFocus() { theAction.SetText("http://"); }

void ImageDialog::PopupMenu1_Change() { theAction.SetText(PopupMenu1.Text() == "Link" ? "http://" : "javascript:"); }

void ImageDialog::isLink_Action() {
  // Both controls are enabled or disabled together with the checkbox.
  PopupMenu1.SetEnabled(isLink.Value());
  theAction.SetEnabled(isLink.Value());
}

void ImageDialog::hasScript_Action() {
  PopupMenu2.SetEnabled(hasScript.Value());
  theScript.SetEnabled(hasScript.Value());
}

}  // namespace tessary
