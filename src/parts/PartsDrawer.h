#pragma once
// A stand-in for the parts drawer: the drawer window with its kind pop-up and its three lists, the
// clip list read from the clips folder and the open page's names for the kinds that show them. The
// whole drawer replaces it.
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Window.h"

namespace tessary {

class PartsDrawer : public fw::Window {
public:
  PartsDrawer();
  static PartsDrawer& get() { return fw::accessor<PartsDrawer>(); }

  fw::PopupMenu PartsSelect{this, "PartsSelect"};
  fw::ListBox Clips{this, "Clips"};
  fw::ListBox Images{this, "Images"};
  fw::ListBox Tags{this, "Tags"};

  // Tags shows a page parts list: one row per name, from entry 1 (entry 0 holds no name) to the last.
  void fillTags(const std::vector<std::string>& names);

  void PartsSelect_Change();
  void Clips_Open();
  void Images_Open();
  void Tags_Open();
  void Event_EnableMenuItems() override;

private:
  void fillClips();
  void useBrowserFont(fw::ListBox& list);
};

}  // namespace tessary
