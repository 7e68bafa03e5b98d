#include "page/ImageView.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "app/WaitMessage.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "platform/LongStep.h"
#include "platform/Picture.h"
#include "platform/PictureDecoding.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// The picture stands 20 pixels from the left and 63 from the top, below the two lines of text, with
// a margin of 28 to its right and 25 below it.
constexpr int kExtraWidth = 48;
constexpr int kExtraHeight = 88;

void designLabel(fw::StaticText& label, int top) {
  label.setBounds(20, top, 100, 18);
  label.SetText("Label:");
  label.SetTextFont("SmallSystem");
  label.SetTextSize(0);
  label.Alignment = fw::Align::Left;
}

bool showable(fw::PictureSize size) { return int64_t(size.width) * size.height <= fw::kMostPicturePixels; }

// A picture of more pixels than the viewer shows, or one that decoding would take more memory for
// than the decoder may have (a picture of 16 bits a channel, a progressive JPEG at the pixel limit).
std::string tooLarge(fw::PictureSize size) {
  const std::string pixels = fw::Str(size.width) + " x " + fw::Str(size.height) + " pixels";
  if (!showable(size))
    return "It is " + pixels + ": Tessary shows pictures of up to " + std::to_string(fw::kMostPicturePixels >> 20) +
           " megapixels.";
  return "It is too large a picture for Tessary to decode: " + pixels + ".";
}

}  // namespace

ImageView::ImageView() {
  Kind = fw::WindowKind::Document;
  Place = fw::Placement::Default;
  setMenuBar(&Menu());
  setDesignSize(640, 400);
  MinWidth = 64;
  MinHeight = 64;
  MaxWidth = 32000;
  MaxHeight = 32000;
  setDesignTitle(kProgramName);
  VisibleAtBuild = true;
  Resizable = true;
  CloseBox = true;
  MinimizeBox = true;
  ZoomBox = true;

  Image.setBounds(20, 63, 1024, 717);
  Image.setLocks(true, true, false, false);
  Image.AcceptFocus = false;
  designLabel(StaticText1, 14);
  designLabel(StaticText2, 33);
}

ImageView::ImageView(const fw::FolderItem& file, fw::Ref<fw::Picture> picture) : ImageView() {
  const int w = picture->Width();
  const int h = picture->Height();
  setDesignSize(std::clamp(w + kExtraWidth, MinWidth, MaxWidth), std::clamp(h + kExtraHeight, MinHeight, MaxHeight));
  // A picture larger than the canvas of the design is shown whole rather than cut at its edges.
  Image.setBounds(20, 63, std::max(Image.Width(), w), std::max(Image.Height(), h));
  Image.SetBackdrop(std::move(picture));
  setDesignTitle(file.Name());
  const fw::Ref<fw::FolderItem> folder = file.Parent();
  StaticText1.OutsideText = true;
  StaticText1.SetText("Where: " + (folder.isNil() ? std::string("/") : folder->Name()) + ":");
  StaticText2.SetText(fw::Str(w) + " x " + fw::Str(h));
  Event_Resized();
}

void ImageView::openViewer(const fw::Ref<fw::FolderItem>& file) {
  const std::string headline = "“" + shownOnOneLine(file->Name()) + "” cannot be shown.";
  const std::string noPicture = "It is no JPEG, GIF or PNG picture that Tessary can read.";
  // Its size from its header first: a small file may claim a picture of gigabytes. Then decoded
  // apart from the program. The file is looked at and read apart from the window's thread, which
  // goes on meanwhile; a stop or the limit ends either at once.
  using Looked = fw::PictureSizeLook::Outcome;
  fw::PictureSizeLook look;
  fw::PictureRead read;
  {
    ReadingWait wait(file->Name());
    look = fw::Picture::sizeOfFile(file->path(), wait.step);
    if (look.outcome == Looked::Size && showable(look.size)) read = fw::readPicture(file->path(), wait.step);
  }
  switch (look.outcome) {
    case Looked::Size:
      break;
    case Looked::Missing:
      showRefusal(headline, "It is not there any more: " + shownOnOneLine(file->AbsolutePath()));
      return;
    case Looked::NoSize:
      showRefusal(headline, look.why.empty() ? noPicture : "It " + look.why + ".");
      return;
    case Looked::TooLong:
      showRefusal(headline, readTookTooLong());
      return;
    case Looked::Stopped:
      return;  // the person stopped it: nothing to tell
  }
  if (!showable(look.size)) {
    showRefusal(headline, tooLarge(look.size));
    return;
  }
  using Outcome = fw::PictureRead::Outcome;
  switch (read.outcome) {
    case Outcome::Decoded:
      break;
    case Outcome::Stopped:
      return;  // the person stopped it: nothing to tell
    case Outcome::TooLong:
      showRefusal(headline, readTookTooLong());
      return;
    case Outcome::NoPicture:
      showRefusal(headline, noPicture);
      return;
    case Outcome::Damaged:
      showRefusal(headline, "It is a damaged picture: Tessary cannot decode its pixels.");
      return;
    case Outcome::TooLarge:
      showRefusal(headline, tooLarge(read.size));
      return;
    case Outcome::Unreadable:
      showRefusal(headline, "It " + read.why + ".");
      return;
  }
  fw::Ref<fw::Picture> picture = std::move(read.picture);
  // Nothing keeps the viewer but the framework, until the person closes it.
  fw::Application::current()->adopt(std::make_unique<ImageView>(*file, std::move(picture)));
}

void ImageView::AddMenuHandlers() {
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
  AddMenuHandler("WindowTessary", [this] { return _WindowTessary_Action(); });
}

void ImageView::Event_Activate() { menuItem("WindowParts").Enabled = false; }

void ImageView::Event_Resized() {
  // Long folder names get the window's width rather than being cut at the design's 100 pixels; the
  // window may be widened after it was built, to show its whole menu bar, or by the person.
  for (fw::StaticText* label : {&StaticText1, &StaticText2}) label->SetWidth(std::max(100, Width() - 40));
}

void ImageView::Event_EnableMenuItems() { menuItem("FileClose").Enabled = true; }

bool ImageView::_FileClose_Action() {
  Close();
  return false;
}

bool ImageView::_WindowTessary_Action() {
  MainWindow::get().Show();
  return false;
}

}  // namespace tessary
