/*
 * Acts on the current fw::Application through its user-entry methods, then drains pending events
 * so the test sees the result. Each entry throws ScriptFailure when no application is running, and
 * the menu entries also throw when the name is unknown.
 */
#include "support/ScriptedUser.h"

#include "platform/Application.h"

namespace testsupport {

namespace {
fw::Application& application() {
  fw::Application* app = fw::Application::current();
  if (!app) throw ScriptFailure("no application is running");
  return *app;
}
}  // namespace

bool ScriptedUser::chooseMenuItem(const std::string& name) {
  if (!application().findMenuItem(name)) throw ScriptFailure("the menu bar has no item " + name);
  bool ran = application().userChooseMenuItem(name);
  processEvents();
  return ran;
}

bool ScriptedUser::pressShortcut(const std::string& shortcut) {
  bool ran = application().userShortcut(shortcut);
  processEvents();
  return ran;
}

bool ScriptedUser::isEnabled(const std::string& itemName) {
  fw::MenuItem* item = application().findMenuItem(itemName);
  if (!item) throw ScriptFailure("the menu bar has no item " + itemName);
  // The enabling pass runs first, so Enabled is what an opening menu would show.
  application().boundary([] { application().EnableMenuItems(); });
  return item->Enabled;
}

void ScriptedUser::openDocument(const std::filesystem::path& file) {
  application().userOpenDocument(fw::GetFolderItem(file.string()));
  processEvents();
}

void ScriptedUser::processEvents() {
  // Capped at 100 rounds, so events that keep posting more cannot hang a test.
  for (int round = 0; round < 100 && application().hasPendingEvents(); ++round) application().processEvents();
}

}  // namespace testsupport
