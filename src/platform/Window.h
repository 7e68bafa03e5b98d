#pragma once
// Windows built from designs. A program window class derives from Window, declares its controls as
// members (creation order = declaration order), sets its design values and binds its handlers in its
// constructor. The accessor then adds the menu handlers, runs the controls' open steps and the window's
// own, and shows it when its design is visible.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Driver.h"
#include "platform/Graphics.h"
#include "platform/Menu.h"
#include "platform/Peer.h"

namespace fw {

class Control;
class PushButton;
class Timer;

enum class WindowKind { Document, Sheet, Drawer, Floating, MovableModal };
enum class Placement { Default, CentreOnScreen, OnParent };

class Window {
public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Design values (set in the constructor, before the window is built).
  WindowKind Kind = WindowKind::Document;
  Placement Place = Placement::Default;
  bool Resizable = true;
  bool CloseBox = true;
  bool MinimizeBox = true;
  bool ZoomBox = true;
  bool VisibleAtBuild = true;
  int MinWidth = 64, MinHeight = 64, MaxWidth = 32000, MaxHeight = 32000;
  // Whether a document window carries the menu bar (on Linux each document window has its own); the
  // menu shortcuts work in it either way.
  bool HasMenuBar = true;
  // The program's main window: sheets come down over it and drawers stand against it.
  bool IsMainWindow = false;
  bool HasBackColor = false;
  Color BackColor{255, 255, 255};

  // Events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  // True keeps the window open. appQuitting is true when the close comes from Quit.
  virtual bool Event_CancelClose(bool appQuitting) { return false; }
  virtual void Event_Resized() {}
  virtual void Event_Activate() {}
  virtual void Event_Paint(Graphics& g) {}
  virtual void Event_EnableMenuItems() {}
  // Binds the window's menu handlers by item name; runs once when the window is built.
  virtual void AddMenuHandlers() {}
  // The window a drawer stands against; null leaves the choice to the desktop (the first document
  // window). Asked at every placement, so that the answer may change while the drawer lives.
  virtual Window* parentWindow() const { return nullptr; }

  // Operations.
  void Show();
  void ShowModal();
  void Hide();
  void Close();  // asks Event_CancelClose first
  // Closes without asking: Quit has already asked every window.
  void closeAsked() { finishClose(); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { v ? Show() : Hide(); }
  void Refresh();
  std::string Title() const { return title_; }
  void SetTitle(const std::string& t);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { resize(w, height_); }
  void SetHeight(int h) { resize(width_, h); }
  // Sets the size; every control keeps its distance to its locked edges; raises Event_Resized.
  void resize(int w, int h);
  // Moves the keyboard focus to the window itself.
  void SetFocus();
  void SetMouseCursor(Cursor c);
  Cursor MouseCursor() const { return cursor_; }

  MenuBar* menuBar() const { return menuBar_; }
  void setMenuBar(MenuBar* bar) { menuBar_ = bar; }
  void AddMenuHandler(const std::string& itemName, MenuHandlers::Handler h) { handlers_.add(itemName, std::move(h)); }
  const MenuHandlers& menuHandlers() const { return handlers_; }

  // Controls, in creation order.
  const std::vector<Control*>& controls() const { return controls_; }
  Control* findControl(const std::string& name) const;
  Control* focusedControl() const { return focus_; }
  // The button that Escape presses: the cancel button, shown and enabled; on a sheet or a modal
  // window that shows its default button alone (a notice), that one. Null when there is none.
  PushButton* escapeButton() const;

  // The class name, for messages ("AskDialog").
  std::string className() const;
  bool isClosed() const { return closed_; }
  bool isBuilt() const { return built_; }
  bool isModal() const { return modal_; }
  bool isOpened() const { return opened_; }

  // User entry: what the Qt peers call and the scripted user does.
  void userClose();                    // the close box; a sheet's does what Escape does
  void userResize(int w, int h);       // clamped to the min and max size
  void userActivate();
  void userPaint(Graphics& g);

  // Internal to the framework.
  void addControl(Control& c);
  void moveFocus(Control* to);
  void build();      // design done: menu handlers; then open steps unless deferred
  void openSteps();  // controls' open steps in creation order, then Event_Open, then show if visible
  void setPeer(WindowPeer* p) { peer_ = p; }
  WindowPeer* peer() const { return peer_; }
  void notify(WindowProp p) {
    if (peer_) peer_->modelChanged(p);
  }
  void addTimer(Timer& t) { timers_.push_back(&t); }
  // A control's own words changed: while the window shows, they get the room they need.
  void ownWordsChanged() {
    if (visible_) widenForOwnWords();
  }

protected:
  // Design size; no events.
  void setDesignSize(int w, int h) { width_ = w; height_ = h; }
  void setDesignTitle(const std::string& t) { title_ = t; }

private:
  void showAs(bool modal);
  void widenForOwnWords();
  void growToFitTexts();
  void finishClose();

  std::string title_;
  int width_ = 300, height_ = 300;
  bool visible_ = false;
  bool closed_ = false;
  bool built_ = false;
  bool opened_ = false;
  bool modal_ = false;
  bool peersAttached_ = false;
  Cursor cursor_ = Cursor::Default;
  MenuBar* menuBar_ = nullptr;
  MenuHandlers handlers_;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  Control* focus_ = nullptr;
  WindowPeer* peer_ = nullptr;
};

}  // namespace fw
