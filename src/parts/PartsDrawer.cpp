#include "parts/PartsDrawer.h"

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

constexpr fw::Color kDrawerGrey{238, 238, 238};

// The page parts list a kind of Tags stands for; null for the kinds Tags does not show.
std::vector<std::string>* namesOfKind(MainWindow& main, int kindRow) {
  switch (kindRow) {
    case 2: return &main.styles;
    case 3: return &main.javascript;
    case 4: return &main.elements;
    default: return nullptr;
  }
}

}  // namespace

MainWindow* pageWindow() { return fw::liveWindow<MainWindow>(); }

bool pageEditorHadFocus() {
  const MainWindow* main = pageWindow();
  return main && (fw::textEquals(main->theFocus, "Head") || fw::textEquals(main->theFocus, "Body"));
}

PartsDrawer::PartsDrawer() {
  Kind = fw::WindowKind::Drawer;
  Place = fw::Placement::OnParent;
  setDesignSize(200, 380);
  MinWidth = 180;
  MinHeight = 380;
  MaxWidth = 32000;
  MaxHeight = 32000;
  Resizable = false;
  VisibleAtBuild = false;
  HasBackColor = false;
  BackColor = kDrawerGrey;
  CloseBox = true;
  MinimizeBox = true;
  ZoomBox = false;

  for (fw::ListBox* list : {&Images, &Clips, &Tags}) {
    list->setBounds(30, 76, 150, 280);
    list->SetColumnCount(2);
    list->SetColumnWidths("100%");  // the second column is never filled
    list->HasHeading = false;
    list->EnableDragReorder = false;
    // They grow and shrink with the drawer's height only.
    list->setLocks(false, true, false, true);
  }
  Images.SetVisible(false);
  Images.EnableDrag = false;
  Clips.EnableDrag = true;
  Clips.SetParent(&Images);
  Tags.SetVisible(false);
  Tags.EnableDrag = true;
  Tags.SetParent(&Clips);

  PartsSelect.setBounds(58, 14, 85, 20);
  PartsSelect.SetTextFont("SmallSystem");
  for (const char* kind : {"Clips", "Images", "Styles", "Functions", "Elements"}) PartsSelect.AddRow(kind);
  PartsSelect.SetListIndex(0);  // no handler bound yet: a design value

  PushButton1.setBounds(68, 46, 26, 18);
  PushButton1.SetCaption("X");
  PushButton2.setBounds(106, 46, 26, 18);
  PushButton2.SetCaption("ƒ");
  for (fw::PushButton* button : {&PushButton1, &PushButton2}) {
    button->SetEnabled(false);
    button->SetTextFont("SmallSystem");
  }

  Images.onOpen = [this] { Images_Open(); };
  Images.onChange = [this] { Images_Change(); };
  Images.onDoubleClick = [this] { Images_DoubleClick(); };
  Clips.onDragRow = [this](fw::DragItem& drag, int row) { return Clips_DragRow(drag, row); };
  Clips.onOpen = [this] { Clips_Open(); };
  Clips.onDropObject = [this](fw::DragItem& obj, int action) { Clips_DropObject(obj, action); };
  Clips.onChange = [this] { Clips_Change(); };
  Tags.onKeyDown = [this](const std::string& key) { return Tags_KeyDown(key); };
  Tags.onDoubleClick = [this] { Tags_DoubleClick(); };
  Tags.onDragRow = [this](fw::DragItem& drag, int row) { return Tags_DragRow(drag, row); };
  Tags.onOpen = [this] { Tags_Open(); };
  Tags.onDropObject = [this](fw::DragItem& obj, int action) { Tags_DropObject(obj, action); };
  Tags.onChange = [this] { Tags_Change(); };
  PartsSelect.onChange = [this] { PartsSelect_Change(); };
  PushButton1.onAction = [this] { PushButton1_Action(); };
  PushButton2.onAction = [this] { PushButton2_Action(); };
}

fw::Window* PartsDrawer::parentWindow() const { return pageWindow(); }

void PartsDrawer::Event_Open() {
  long version = 0;
  // Before version 10 the system gave drawers no background of their own.
  if (fw::driver().systemVersion(version) && version < 0x0A00) HasBackColor = true;
  listClips(App().clipFolder);
}

void PartsDrawer::Event_Paint(fw::Graphics&) { BackColor = kDrawerGrey; }

// File > Close never applies to the drawer: it is shown and hidden with the main window.
void PartsDrawer::Event_EnableMenuItems() { menuItem("FileClose").Enabled = false; }

void PartsDrawer::Event_Close() { menuItem("FileClose").Enabled = true; }

void PartsDrawer::useBrowserFont(fw::ListBox& list) {
  list.SetTextFont(App().setBrowserFont());
  list.SetTextSize(App().setBrowserFontSize());
}

void PartsDrawer::PartsSelect_Change() {
  // The lists' change handlers disable the buttons.
  Images.SetListIndex(-1);
  Clips.SetListIndex(-1);
  Tags.SetListIndex(-1);
  const std::string kind = PartsSelect.Text();
  if (fw::textEquals(kind, "Images")) {
    Images.SetVisible(true);
    Clips.SetVisible(false);
    Tags.SetVisible(false);
  } else if (fw::textEquals(kind, "Clips")) {
    Images.SetVisible(false);
    Clips.SetVisible(true);
    Tags.SetVisible(false);
    refreshClips();
  } else if (fw::textEquals(kind, "Styles") || fw::textEquals(kind, "Functions") ||
             fw::textEquals(kind, "Elements")) {
    Images.SetVisible(false);
    Clips.SetVisible(false);
    Tags.SetVisible(true);
    // With the main window closed there is no page whose names could be listed.
    MainWindow* main = pageWindow();
    std::vector<std::string>* names = main ? namesOfKind(*main, PartsSelect.ListIndex()) : nullptr;
    fillTags(names ? *names : std::vector<std::string>{""});
  }
}

void PartsDrawer::fillTags(const std::vector<std::string>& names) {
  Tags.DeleteAllRows();
  for (size_t i = 1; i < names.size(); ++i) Tags.AddRow(names[i]);
}

void PartsDrawer::tagAdded(const std::vector<std::string>& names) {
  // A page of thousands of names must not have its whole list rebuilt for each one added. Tags
  // showed the list as it was when it holds a row for each earlier name and ends with the one
  // before; a list changed some other way meanwhile (another page, another window) is shown afresh.
  const size_t before = names.size() - 1;  // entries before the new one, entry 0 among them
  const int rows = Tags.ListCount();
  if (static_cast<size_t>(rows) + 1 != before || (rows > 0 && Tags.Cell(rows - 1, 0) != names[before - 1])) {
    fillTags(names);
    return;
  }
  // As a refill would: the selection goes, and the list's change handler hears of it.
  if (Tags.ListIndex() >= 0) Tags.SetListIndex(-1);
  Tags.AddRow(names.back());
}

void PartsDrawer::Images_Open() { useBrowserFont(Images); }

// Neither button applies to images.
void PartsDrawer::Images_Change() {
  PushButton1.SetEnabled(false);
  PushButton2.SetEnabled(false);
}

void PartsDrawer::PushButton1_Action() {
  if (Clips.Visible() && Clips.ListIndex() >= 0) deleteClip(Clips.ListIndex());
  if (!Tags.Visible() || Tags.ListIndex() < 0) return;
  MainWindow* main = pageWindow();
  std::vector<std::string>* names = main ? namesOfKind(*main, PartsSelect.ListIndex()) : nullptr;
  if (!names) return;
  // The list is rebuilt from the rows left, so that a name standing twice loses only the row chosen.
  Tags.RemoveRow(Tags.ListIndex());
  names->assign(1, "");
  for (int r = 0; r < Tags.ListCount(); ++r) names->push_back(Tags.Cell(r, 0));
  main->namesReplaced();
  // Only the page's list of names changes: its text keeps the rule, the function or the element.
  main->DataHasChanged = true;
}

}  // namespace tessary
