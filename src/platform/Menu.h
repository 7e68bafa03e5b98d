#pragma once
// The menu bar model: menus and items known by name. There is one bar for the application and every
// window, so an item has one enabled state and one check mark wherever it is found from.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class MenuItem {
public:
  MenuItem() = default;
  virtual ~MenuItem() = default;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  std::string Name;
  std::string Text;              // "-" makes a separator
  std::string KeyboardShortcut;  // "Cmd+" and one capital letter or digit; empty for none
  bool AutoEnable = false;
  bool Enabled = true;
  bool Checked = false;

  bool isSeparator() const { return Text == "-"; }

  // The direct child of this name, or null.
  MenuItem* Child(const std::string& name) const;
  void Append(std::unique_ptr<MenuItem> item);
  int Count() const { return static_cast<int>(children_.size()); }
  MenuItem* Item(int i) const;  // 0-based; throws OutOfBoundsException
  MenuItem* Parent() const { return parent_; }

  // The item of this name anywhere below this one (this one included), or null.
  MenuItem* find(const std::string& name);
  template <class T>
  T* find(const std::string& name) { return dynamic_cast<T*>(find(name)); }

  void forEach(const std::function<void(MenuItem&)>& visit);

private:
  std::vector<std::unique_ptr<MenuItem>> children_;
  MenuItem* parent_ = nullptr;
};

// The item the framework answers itself when no handler is bound: it quits.
class QuitMenuItem : public MenuItem {};
// The preferences item: always enabled.
class PrefsMenuItem : public MenuItem {};
// The application's "About" item.
class AppleMenuItem : public MenuItem {};

class MenuBar : public MenuItem {};

// Menu handlers bound by item name, for the application object or one window.
class MenuHandlers {
public:
  using Handler = std::function<bool()>;
  void add(const std::string& itemName, Handler h);
  const Handler* find(const std::string& itemName) const;
  bool has(const std::string& itemName) const { return find(itemName) != nullptr; }

private:
  std::vector<std::pair<std::string, Handler>> handlers_;
};

}  // namespace fw
