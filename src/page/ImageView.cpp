#include "page/ImageView.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "app/WaitMessage.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "platform/LongStep.h"
#include "platform/Picture.h"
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
  StaticText1.SetText("Where: " + (folder.isNil() ? std::string("/") : folder->Name()) + ":");
  StaticText2.SetText(fw::Str(w) + " x " + fw::Str(h));
  Event_Resized();
}

namespace {

// A picture decoded on a thread of its own: the decoder's limits bound its cost, but a large picture
// still takes seconds, which the window must not freeze for.
struct Decoding {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::atomic<bool> stop{false};
  fw::Ref<fw::Picture> picture;
  std::string why;
};

}  // namespace

void ImageView::openViewer(const fw::Ref<fw::FolderItem>& file) {
  const std::string headline = "“" + shownOnOneLine(file->Name()) + "” cannot be shown.";
  if (!file->Exists()) {
    showRefusal(headline, "It is not there any more: " + shownOnOneLine(file->AbsolutePath()));
    return;
  }
  const std::string noPicture = "It is no JPEG, GIF or PNG picture that Tessary can read.";
  std::string why;
  // Its size from its header first: a small file may claim a picture of gigabytes.
  const std::optional<fw::PictureSize> size = fw::Picture::sizeOfFile(file->path(), &why);
  if (!size) {
    showRefusal(headline, why.empty() ? noPicture : "It " + why + ".");
    return;
  }
  if (int64_t(size->width) * size->height > fw::kMostPicturePixels) {
    showRefusal(headline, "It is " + fw::Str(size->width) + " x " + fw::Str(size->height) +
                              " pixels: Tessary shows pictures of up to " +
                              std::to_string(fw::kMostPicturePixels >> 20) + " megapixels.");
    return;
  }

  Decoding decoding;
  // Joined on every way out: a decoding given up on (or a wait left by an exception) is told to
  // stop, and its reads fail from then on, so it ends soon.
  struct Joined {
    Decoding& decoding;
    std::thread thread;
    void finish() {
      decoding.stop = true;
      if (thread.joinable()) thread.join();
    }
    ~Joined() { finish(); }
  } decoder{decoding, std::thread([&decoding, path = file->path()] {
    std::string reason;
    fw::Ref<fw::Picture> picture = fw::Picture::fromFile(path, &reason, &decoding.stop);
    std::lock_guard<std::mutex> hold(decoding.lock);
    decoding.picture = std::move(picture);
    decoding.why = std::move(reason);
    decoding.done = true;
    decoding.ended.notify_all();
  })};
  fw::StepEnd end;
  {
    ReadingWait wait(file->Name());
    wait.step.finished = [&decoding](int waitMs) {
      std::unique_lock<std::mutex> hold(decoding.lock);
      return decoding.ended.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return decoding.done; });
    };
    end = fw::waitForStep(wait.step);
  }
  decoder.finish();
  if (end == fw::StepEnd::Stopped) return;
  if (end == fw::StepEnd::TooLong) {
    showRefusal(headline, "Tessary could not read it in time: reading it took longer than " +
                              std::to_string(kReadLimitMs / 1000) + " seconds and was stopped.");
    return;
  }
  // The decoder has ended: what it left is ours.
  fw::Ref<fw::Picture> picture = decoding.picture;
  why = decoding.why;
  if (picture.isNil()) {
    showRefusal(headline, why.empty() ? noPicture : "It " + why + ".");
    return;
  }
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
