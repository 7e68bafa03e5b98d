#pragma once
// The parts drawer beside the main window: text clips kept as files in the clips folder, the selected
// project's images and movies, and the open page's style, function and element names. A pop-up at
// the top chooses the kind; the three lists lie on one rectangle and only the chosen kind's shows.
// "X" removes the selected clip or name, "ƒ" finds the selected name in the page.
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/DragItem.h"
#include "platform/FolderItem.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

namespace tessary {

class MainWindow;

class PartsDrawer : public fw::Window {
public:
  PartsDrawer();
  static PartsDrawer& get() { return fw::accessor<PartsDrawer>(); }

  // The text of the clip last dragged out of Clips, so that dropping it back saves nothing; image
  // insertion hands the image's path to the image dialog through it too.
  std::string theclip;

  // ---- Controls, in creation order. The design nests Clips in Images and Tags in Clips; their
  // open steps stand each on the drawer itself, so that each is shown and hidden on its own.
  fw::ListBox Images{this, "Images"};
  fw::ListBox Clips{this, "Clips"};
  fw::ListBox Tags{this, "Tags"};
  fw::PopupMenu PartsSelect{this, "PartsSelect"};
  fw::PushButton PushButton1{this, "PushButton1"};  // "X"
  fw::PushButton PushButton2{this, "PushButton2"};  // "ƒ"

  // ---- The drawer stands against the main window, whichever window is in front.
  fw::Window* parentWindow() const override;

  // ---- Window events
  void Event_Open() override;
  void Event_Close() override;
  void Event_Paint(fw::Graphics& g) override;
  void Event_EnableMenuItems() override;

  // ---- The kinds
  void PartsSelect_Change();
  // Tags shows a page parts list: one row per name, from entry 1 (entry 0 holds no name) to the last.
  void fillTags(const std::vector<std::string>& names);
  // `names` gained its last name: Tags, when it showed the list as it was, takes the one row, and
  // otherwise is filled afresh. Either way no row stays selected, as after a fill.
  void tagAdded(const std::vector<std::string>& names);
  // "X": deletes the selected clip's file, or removes the selected name from the open page.
  void PushButton1_Action();

  // ---- Images
  void Images_Open();
  void Images_Change();
  // While the body is shown a movie is embedded and any other file inserted as an image; otherwise
  // the file opens as App().openFile opens it.
  void Images_DoubleClick();
  // Inserts the picture through the image sheet when the body editor had the focus last, moving it
  // beside the page on request and recording it; otherwise opens it in a viewer.
  void makeImage(fw::Ref<fw::FolderItem> f);

  // ---- Clips (Clips.cpp)
  // Empties Clips and lists the folder's visible items in the folder's order.
  void listClips(fw::Ref<fw::FolderItem> folder);
  // Asks for a name and writes the text as that clip, replacing a clip of that name.
  void saveClip(const std::string& text);
  void Clips_Open();
  void Clips_Change();
  bool Clips_DragRow(fw::DragItem& drag, int row);
  void Clips_DropObject(fw::DragItem& obj, int action);

  // ---- The page's names (PageNames.cpp)
  void Tags_Open();
  void Tags_Change();
  bool Tags_KeyDown(const std::string& key);
  bool Tags_DragRow(fw::DragItem& drag, int row);
  void Tags_DropObject(fw::DragItem& obj, int action);

  // ---- Finding a name in the page (FindingParts.cpp)
  void PushButton2_Action();
  void Tags_DoubleClick();

private:
  // Refills Clips from the clips folder, making the folder when it is missing.
  void refreshClips();
  // Deletes the selected clip's file; a failure is told and the row stays.
  void deleteClip(int row);
  void findSelectedPart(bool giveFocus);
  void useBrowserFont(fw::ListBox& list);
};

// The open page's window, or null when the main window is closed: the drawer outlives it.
MainWindow* pageWindow();

// Whether the control of the main window that last had the focus is one of the page editors:
// drops on the drawer's lists count only then.
bool pageEditorHadFocus();

}  // namespace tessary
