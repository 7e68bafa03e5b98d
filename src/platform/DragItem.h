#pragma once
// What a drag carries: text, or files (only the first file counts for a drop).
#include <string>
#include <vector>

#include "platform/FolderItem.h"

namespace fw {

class DragItem {
public:
  std::string Text;
  std::vector<Ref<fw::FolderItem>> Files;

  bool TextAvailable() const { return !Text.empty() || carriesText_; }
  bool FolderItemAvailable() const { return !Files.empty(); }
  Ref<fw::FolderItem> FolderItem() const { return Files.empty() ? Ref<fw::FolderItem>() : Files.front(); }

  void setText(std::string text) { Text = std::move(text); carriesText_ = true; }

private:
  bool carriesText_ = false;
};

}  // namespace fw
