#pragma once
// The peer of one model window: its top-level frame (a main window with its own menu bar for a
// document, a dialog for sheets and movable modals, a tool window for drawers and floating windows),
// the content widget the controls stand on, and the peers of the controls.
#include <QObject>
#include <QPointer>
#include <QEventLoop>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

#include "desktop/QtDriver.h"
#include "platform/Peer.h"
#include "platform/Window.h"

class QKeyEvent;
class QMenuBar;
class QWidget;

namespace desktop {

class QtControlPeer;
class QtDriver;
class MenuBarPeer;

// The least width of a window whose title the window manager shows whole, beside the frame's icon
// and buttons.
int titledWidth(const QString& title);

class QtWindowPeer : public QObject, public fw::WindowPeer {
public:
  // Makes the frame and every control's widget; the peer lives as long as its frame.
  static QtWindowPeer* create(QtDriver& driver, fw::Window& model);

  void modelChanged(fw::WindowProp what) override;

  fw::Window* model() const { return model_; }
  fw::WindowKind kind() const { return kind_; }
  QWidget* frame() const { return frame_; }
  QWidget* content() const { return content_; }
  QMenuBar* menuBar() const;
  const std::vector<QtControlPeer*>& controls() const { return controls_; }
  QtControlPeer* controlPeer(const fw::Control& c) const;

  // Modal loops run for this window until it hides or closes: one per show, since a handler run
  // inside the loop may show the same window modally again. Hiding it ends them all.
  void addModalLoop(QEventLoop* loop) { modalLoops_.emplace_back(loop); }
  void removeModalLoop(QEventLoop* loop);
  // Whether this is the first focus a control gets since the window opened; asking ends it.
  bool takeFirstFocus() { return std::exchange(awaitingFirstFocus_, false); }
  // Forgets the model without touching it: the model is being torn down under us.
  void abandon();

  // From the frame and content widgets.
  void frameCloseRequested();
  bool frameKey(QKeyEvent* e);  // Return and Escape press the default and cancel buttons
  void frameActivated(bool byClick = false);
  void contentResized();
  void contentPainted(QWidget* on);
  // Places a drawer against its window, inside the screen: on the right when it is shown, and on
  // the side where the screen has room (else more room) as it follows the window.
  void placeDrawer(bool showing = false);
  // The window manager framed the drawer after it was placed: it is placed again with its frame.
  void drawerFrameChanged();
  // Places a sheet at the top of its window's content, centred; it follows the window.
  void placeSheet();
  // The window a drawer stands against: the one its model names, else the first document window.
  QtWindowPeer* drawerParent() const;
  // The window manager's frame around this window, or around another one, or a guess.
  QMargins decoration() const;

private:
  QtWindowPeer(QtDriver& driver, fw::Window& model, QWidget* frame, QWidget* content);
  void build();
  void orderTabStops();
  void show();
  void hide();
  void closed();
  void applySize();
  void applyTitle();
  void placeFirstTime();
  // The screen's area free of panels, on the screen of the window's parent or its own.
  QRect screenArea() const;
  // Sizes a resizable window to fit the screen and to show its whole menu bar.
  void fitOnScreen();
  // Moves the frame to `to`, or as near as keeps it inside the screen's free area.
  void moveInside(QPoint to);
  // Tells the window manager that the drawer is a tool bar: a close box and no other button.
  void markAsToolBar();
  // The height the frame adds above the content: the menu bar's.
  int chromeHeight() const;
  void adoptParent(QWidget* parent);

  QtDriver& driver_;
  fw::Window* model_;
  fw::WindowKind kind_;
  QWidget* frame_;
  QWidget* content_;
  MenuBarPeer* menus_ = nullptr;
  std::vector<QtControlPeer*> controls_;
  void endModalLoops();
  // A notice or sheet that has gone gives the keys back to the window that had them before it.
  void giveKeysBack();
  bool isNotice() const { return kind_ == fw::WindowKind::Sheet || kind_ == fw::WindowKind::MovableModal; }
  QtDriver::KeysBefore keysBefore_;

  std::vector<QPointer<QEventLoop>> modalLoops_;
  bool applying_ = false;
  bool resizedByPerson_ = false;  // while the model takes the size the person gave the frame
  bool placed_ = false;
  bool drawerOnLeft_ = false;
  QSize drawerPlacedSize_;
  bool awaitingFirstFocus_ = false;
};

}  // namespace desktop
