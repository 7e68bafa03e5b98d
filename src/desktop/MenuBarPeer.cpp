#include "desktop/MenuBarPeer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "desktop/QtControlPeer.h"
#include "desktop/QtDriver.h"
#include "platform/Application.h"
#include "platform/Menu.h"

namespace desktop {

QString qtShortcut(const std::string& shortcut) {
  QString s = QString::fromStdString(shortcut);
  if (s.startsWith(QLatin1String("Cmd+"), Qt::CaseInsensitive)) s = QLatin1String("Ctrl+") + s.mid(4);
  return s;
}

std::string modelShortcut(const QKeyEvent& e) {
  // The menu shortcuts are the command key and one letter or digit, nothing else held.
  if ((e.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return {};
  const int key = e.key();
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return std::string("Cmd+") + static_cast<char>(key);
  return {};
}

bool isStandardEditShortcut(const std::string& shortcut) {
  return shortcut == "Cmd+X" || shortcut == "Cmd+C" || shortcut == "Cmd+V";
}

bool chooseMenuCommand(const std::string& itemName) {
  fw::Application* app = fw::Application::current();
  return app && app->userChooseMenuItem(itemName);
}

MenuBarPeer::MenuBarPeer(QtDriver& driver, const fw::MenuItem& model, QMenuBar* bar) : QObject(bar), driver_(driver) {
  for (int i = 0; i < model.Count(); ++i) {
    const fw::MenuItem& menuModel = *model.Item(i);
    QMenu* menu = bar->addMenu(captionText(menuModel.Text));
    menu->menuAction()->setMenuRole(QAction::NoRole);
    names_[menu->menuAction()] = menuModel.Name;
    addItems(menu, menuModel);
  }
}

void MenuBarPeer::addItems(QMenu* menu, const fw::MenuItem& parent) {
  QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuOpening(menu); });
  for (int i = 0; i < parent.Count(); ++i) {
    const fw::MenuItem& item = *parent.Item(i);
    if (item.isSeparator()) {
      menu->addSeparator();
      continue;
    }
    QAction* action;
    if (item.Count() > 0) {
      QMenu* sub = menu->addMenu(captionText(item.Text));
      addItems(sub, item);
      action = sub->menuAction();
    } else {
      action = menu->addAction(captionText(item.Text));
      QObject::connect(action, &QAction::triggered, this, [this, name = item.Name] { choose(name); });
    }
    // Quit, Preferences and About stay where the model puts them.
    action->setMenuRole(QAction::NoRole);
    if (!item.KeyboardShortcut.empty()) {
      // Shown in the menu; the key itself is taken by the driver in any of the program's windows,
      // ahead of a text field's own use of it.
      action->setShortcut(QKeySequence(qtShortcut(item.KeyboardShortcut)));
      action->setShortcutContext(Qt::WidgetShortcut);
    }
    names_[action] = item.Name;
  }
}

void MenuBarPeer::menuOpening(QMenu* menu) {
  fw::Application* app = fw::Application::current();
  if (!attached_ || !app || driver_.yielding()) return;
  app->boundary([app] { app->EnableMenuItems(); });
  for (QAction* action : menu->actions()) {
    auto found = names_.find(action);
    if (found == names_.end()) continue;
    const fw::MenuItem* item = app->findMenuItem(found->second);
    if (!item) continue;
    action->setText(captionText(item->Text));
    // A submenu opens whatever its own state says: its items carry the states that matter.
    if (action->menu()) continue;
    action->setEnabled(item->Enabled);
    action->setCheckable(item->Checked);
    action->setChecked(item->Checked);
  }
}

void MenuBarPeer::choose(const std::string& name) {
  if (!attached_ || driver_.yielding()) return;
  chooseMenuCommand(name);
}

}  // namespace desktop
