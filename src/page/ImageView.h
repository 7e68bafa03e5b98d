#pragma once
// The image viewer: one picture at its natural size, with the folder that holds it and its size in
// pixels. Every opening of an image makes a viewer of its own, which lives until it is closed.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/Window.h"

namespace tessary {

class ImageView : public fw::Window {
public:
  // A viewer of the design, showing nothing yet.
  ImageView();
  // A viewer of this picture, read from `file`.
  ImageView(const fw::FolderItem& file, fw::Ref<fw::Picture> picture);

  // Opens a new viewer of the image file and shows it. A file that is no picture Tessary can read
  // gets a notice saying so, and no viewer.
  static void openViewer(const fw::Ref<fw::FolderItem>& file);

  fw::Canvas Image{this, "Image"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::StaticText StaticText2{this, "StaticText2"};

  void AddMenuHandlers() override;
  void Event_Activate() override;
  void Event_EnableMenuItems() override;
  // The two labels take the window's width, at every size it gets.
  void Event_Resized() override;
  bool _FileClose_Action();
  bool _WindowTessary_Action();
};

}  // namespace tessary
