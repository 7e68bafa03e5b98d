#pragma once
// A document window's menu bar, built from the model's one menu bar. Items are known by name only,
// so the bar never holds on to a model object: every state is read from the application when a menu
// opens, after the model's enabling pass.
#include <QObject>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QKeyEvent;

namespace fw {
class MenuItem;
}

namespace desktop {

class QtDriver;

class MenuBarPeer : public QObject {
public:
  // Fills `bar` (and becomes its child) from the model's menus in order.
  MenuBarPeer(QtDriver& driver, const fw::MenuItem& model, QMenuBar* bar);
  // Talks to the application no more: its window has closed.
  void detach() { attached_ = false; }

private:
  void addItems(QMenu* menu, const fw::MenuItem& parent);
  void menuOpening(QMenu* menu);
  void choose(const std::string& name);

  QtDriver& driver_;
  std::map<QAction*, std::string> names_;
  bool attached_ = true;
};

// "Cmd+X" as Qt writes it ("Ctrl+X"); and the key event as the model writes it, "" for keys that are
// no menu shortcut.
QString qtShortcut(const std::string& shortcut);
std::string modelShortcut(const QKeyEvent& e);

// The person chose a menu command by the bar or by its shortcut. Runs the model's command (enabling
// pass first), which may be the focused text field's own edit. Returns whether something ran.
bool chooseMenuCommand(const std::string& itemName);
// Whether the command of this shortcut is the framework's standard edit (Cut, Copy, Paste), which a
// text field does by its own keys when the program does not take it.
bool isStandardEditShortcut(const std::string& shortcut);

}  // namespace desktop
