/*
 * Keeps the list's names as a set of folded UTF-32 strings, rebuilt whenever the list's buffer or
 * length differs from when it was last seen.
 */
#include "page/NameIndex.h"

#include "platform/Strings.h"

namespace tessary {

void NameIndex::follow(const std::vector<std::string>& list) {
  // A matching pointer and size count as unchanged. forget() nulls data_ to force the rebuild.
  if (data_ && list.data() == data_ && list.size() == size_) return;
  folded_.clear();
  for (const std::string& name : list) folded_.insert(fw::foldedUtf32(name));
  data_ = list.data();
  size_ = list.size();
}

bool NameIndex::contains(const std::vector<std::string>& list, std::string_view name) {
  follow(list);
  return folded_.contains(fw::foldedUtf32(name));
}

void NameIndex::add(std::vector<std::string>& list, std::string name) {
  follow(list);
  folded_.insert(fw::foldedUtf32(name));
  list.push_back(std::move(name));
  data_ = list.data();
  size_ = list.size();
}

}  // namespace tessary
