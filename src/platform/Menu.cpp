/*
 * Implements the menu tree and the table of menu handlers by name. An item owns its children
 * through unique_ptr, and Append sets each child's back link to its parent. Child looks one level
 * down only, while find and forEach walk the tree depth first, the item itself before its
 * children. MenuHandlers keeps one handler per item name.
 */
#include "platform/Menu.h"

#include "platform/Exception.h"

namespace fw {

MenuItem* MenuItem::Child(const std::string& name) const {
  for (const auto& c : children_)
    if (c->Name == name) return c.get();
  return nullptr;
}

void MenuItem::Append(std::unique_ptr<MenuItem> item) {
  // A null item throws NilObjectException rather than being stored.
  if (!item) throw NilObjectException("MenuItem.Append: no item");
  item->parent_ = this;
  children_.push_back(std::move(item));
}

MenuItem* MenuItem::Item(int i) const {
  if (i < 0 || i >= Count()) throw OutOfBoundsException("MenuItem.Item: " + std::to_string(i));
  return children_[i].get();
}

MenuItem* MenuItem::find(const std::string& name) {
  // If names repeat, the first match in depth-first order wins.
  if (Name == name) return this;
  for (const auto& c : children_)
    if (MenuItem* found = c->find(name)) return found;
  return nullptr;
}

void MenuItem::forEach(const std::function<void(MenuItem&)>& visit) {
  visit(*this);
  for (const auto& c : children_) c->forEach(visit);
}

void MenuHandlers::add(const std::string& itemName, Handler h) {
  // Adding a name that is already present replaces its handler in place, so each name keeps one
  // entry.
  for (auto& [name, handler] : handlers_)
    if (name == itemName) {
      handler = std::move(h);
      return;
    }
  handlers_.emplace_back(itemName, std::move(h));
}

const MenuHandlers::Handler* MenuHandlers::find(const std::string& itemName) const {
  for (const auto& [name, handler] : handlers_)
    if (name == itemName) return &handler;
  return nullptr;
}

}  // namespace fw
