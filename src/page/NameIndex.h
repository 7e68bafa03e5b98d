#pragma once
// What the add operations know of one of the open page's lists of names: each name in its folded
// form, as textEquals compares texts, so that whether a name is there already is answered without
// reading the list. A page may carry ten thousand style names, and every name added asks.
//
// The list stays the plain vector the main window keeps, and is changed whole (assigned for another
// page, cut back to its first entry, rebuilt by the drawer) or grown through add(). Whoever changes
// it whole calls forget(); the index also reads the list afresh whenever it no longer stands where,
// or is no longer as long as, when it last looked.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessary {

class NameIndex {
public:
  // Whether an entry of `list` equals `name` as textEquals compares texts.
  bool contains(const std::vector<std::string>& list, std::string_view name);
  // Appends `name` to `list`.
  void add(std::vector<std::string>& list, std::string name);
  // The list was changed other than through add(): it is read afresh when next asked about.
  void forget() { data_ = nullptr; }

private:
  void follow(const std::vector<std::string>& list);

  const std::string* data_ = nullptr;
  size_t size_ = 0;
  std::unordered_set<std::u32string> folded_;
};

}  // namespace tessary
