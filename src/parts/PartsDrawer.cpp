#include "parts/PartsDrawer.h"

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"

namespace tessary {

PartsDrawer::PartsDrawer() {
  Kind = fw::WindowKind::Drawer;
  VisibleAtBuild = false;
  setDesignSize(200, 380);

  PartsSelect.setBounds(10, 10, 180, 20);
  for (const char* kind : {"Clips", "Images", "Styles", "Functions", "Elements"}) PartsSelect.AddRow(kind);
  PartsSelect.SetListIndex(0);  // no handler bound yet: a design value

  for (fw::ListBox* list : {&Clips, &Images, &Tags}) {
    list->setBounds(10, 40, 180, 330);
    list->setLocks(true, true, true, true);
  }
  Images.SetColumnCount(2);
  Images.SetColumnWidths("100%");
  Images.SetVisible(false);
  Tags.SetVisible(false);

  PartsSelect.onChange = [this] { PartsSelect_Change(); };
  Clips.onOpen = [this] { Clips_Open(); };
  Images.onOpen = [this] { Images_Open(); };
  Tags.onOpen = [this] { Tags_Open(); };
}

void PartsDrawer::PartsSelect_Change() {
  Images.SetListIndex(-1);
  Clips.SetListIndex(-1);
  Tags.SetListIndex(-1);
  const int kind = PartsSelect.ListIndex();
  Clips.SetVisible(kind == 0);
  Images.SetVisible(kind == 1);
  Tags.SetVisible(kind >= 2);
  if (kind == 0) fillClips();
  // The page's names live in the main window; with no main window there is no page to list.
  if (kind >= 2) {
    MainWindow* main = fw::liveWindow<MainWindow>();
    const std::vector<std::string> none{""};
    fillTags(!main ? none : kind == 2 ? main->styles : kind == 3 ? main->javascript : main->elements);
  }
}

void PartsDrawer::fillTags(const std::vector<std::string>& names) {
  Tags.DeleteAllRows();
  for (size_t i = 1; i < names.size(); ++i) Tags.AddRow(names[i]);
}

void PartsDrawer::Clips_Open() {
  useBrowserFont(Clips);
  fillClips();
}

void PartsDrawer::Images_Open() { useBrowserFont(Images); }

void PartsDrawer::Tags_Open() { useBrowserFont(Tags); }

// The drawer's lists read like the main window's: they take the list font as they open.
void PartsDrawer::useBrowserFont(fw::ListBox& list) {
  list.SetTextFont(App().setBrowserFont());
  list.SetTextSize(App().setBrowserFontSize());
}

void PartsDrawer::Event_EnableMenuItems() { menuItem("FileClose").Enabled = false; }

void PartsDrawer::fillClips() {
  Clips.DeleteAllRows();
  fw::Ref<fw::FolderItem> folder = App().clipFolder;
  if (!folder->Directory()) return;
  for (int i = 1, n = folder->Count(); i <= n; ++i)
    if (fw::Ref<fw::FolderItem> item = folder->Item(i); item->Visible()) Clips.AddRow(item->Name());
}

}  // namespace tessary
