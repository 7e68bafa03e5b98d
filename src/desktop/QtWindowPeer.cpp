#include "desktop/QtWindowPeer.h"

#include <QCloseEvent>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>

#include "desktop/MenuBarPeer.h"
#include "desktop/QtControlPeer.h"
#include "desktop/QtDriver.h"
#include "desktop/QtGraphics.h"
#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Controls.h"

namespace desktop {

namespace {

// A window the window system shows is on the screen from the moment it is mapped, before the program
// has painted it, and for as long as the program is busy after that (a large page opening at the
// start): on X, a window without a background of its own shows black meanwhile. The window's own
// colour is its background, which the X server paints at once.
void paintBackgroundAtOnce(QWidget* frame) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const xcb_window_t window = static_cast<xcb_window_t>(frame->winId());
  // The colour in the pixel layout of the screen's visual, which Qt's windows use.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths))
    for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual) {
        visual = v.data;
        break;
      }
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return;
  const auto channel = [](uint32_t mask, int value) -> uint32_t {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t most = mask >> shift;
    return ((static_cast<uint32_t>(value) * most + 127) / 255) << shift;
  };
  const QColor colour = frame->palette().color(QPalette::Window);
  const uint32_t pixel = channel(visual->red_mask, colour.red()) | channel(visual->green_mask, colour.green()) |
                         channel(visual->blue_mask, colour.blue());
  xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &pixel);
}

// The frames hand the window system's requests to the peer instead of acting on them: the model
// decides whether a window closes, and Return and Escape press the model's buttons.
template <class Base>
class Frame : public Base {
public:
  using Base::Base;
  QPointer<QtWindowPeer> peer;

protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (peer) peer->frameCloseRequested();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (peer && peer->frameKey(e)) return;
    QWidget::keyPressEvent(e);  // not QDialog's: it would hide the dialog behind the model's back
  }
  void changeEvent(QEvent* e) override {
    Base::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && this->isActiveWindow() && peer) peer->frameActivated();
  }
  void resizeEvent(QResizeEvent* e) override {
    Base::resizeEvent(e);
    // Dialogs and tool windows have no layout: their content fills them.
    if (peer && !qobject_cast<QMainWindow*>(this) && peer->content()) peer->content()->setGeometry(this->rect());
  }
};

class ContentWidget : public QWidget {
public:
  using QWidget::QWidget;
  QPointer<QtWindowPeer> peer;

protected:
  void paintEvent(QPaintEvent*) override {
    if (peer) peer->contentPainted(this);
  }
  void resizeEvent(QResizeEvent*) override {
    if (peer) peer->contentResized();
  }
};

constexpr int kMaxWidgetSize = 16777215;  // QWIDGETSIZE_MAX

int clampSize(int v) { return std::clamp(v, 0, kMaxWidgetSize); }

int menuBarHeight(QWidget* w) {
  auto* main = qobject_cast<QMainWindow*>(w);
  return main && main->menuWidget() ? main->menuWidget()->height() : 0;
}

// What the window manager puts around a window: its frame, as it framed a window already shown.
QMargins decorationOf(const QWidget* w) {
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// Before the window manager has framed any of the program's windows: a title bar and thin edges,
// on the generous side.
constexpr QMargins kDecorationGuess(8, 32, 8, 8);

}  // namespace

int titledWidth(const QString& title) {
  // Window managers draw titles in a bold face at about the application's size; the frame's icon,
  // its three buttons and the gaps between them take up to 120 pixels more.
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + 120;
}

QtWindowPeer* QtWindowPeer::create(QtDriver& driver, fw::Window& model) {
  QWidget* frame = nullptr;
  auto* content = new ContentWidget;
  switch (model.Kind) {
    case fw::WindowKind::Document: {
      auto* main = new Frame<QMainWindow>;
      main->setCentralWidget(content);
      if (model.HasMenuBar) {
        auto* bar = new QMenuBar;
        bar->setNativeMenuBar(false);
        main->setMenuBar(bar);
      }
      frame = main;
      break;
    }
    case fw::WindowKind::Sheet:
    case fw::WindowKind::MovableModal:
      frame = new Frame<QDialog>;
      content->setParent(frame);
      break;
    case fw::WindowKind::Drawer:
    case fw::WindowKind::Floating:
      frame = new Frame<QWidget>(nullptr, Qt::Tool);
      content->setParent(frame);
      break;
  }
  // A drawer opens beside its window and leaves it in front, menus and keys included.
  if (model.Kind == fw::WindowKind::Drawer) frame->setAttribute(Qt::WA_ShowWithoutActivating);
  frame->setObjectName(QString::fromStdString(model.className()));
  frame->setProperty("tessaryWindow", true);
  auto* peer = new QtWindowPeer(driver, model, frame, content);
  if (auto* f = dynamic_cast<Frame<QMainWindow>*>(frame)) f->peer = peer;
  if (auto* f = dynamic_cast<Frame<QDialog>*>(frame)) f->peer = peer;
  if (auto* f = dynamic_cast<Frame<QWidget>*>(frame)) f->peer = peer;
  content->peer = peer;
  peer->build();
  return peer;
}

QtWindowPeer::QtWindowPeer(QtDriver& driver, fw::Window& model, QWidget* frame, QWidget* content)
    : QObject(frame), driver_(driver), model_(&model), kind_(model.Kind), frame_(frame), content_(content) {
  model.setPeer(this);
}

QMenuBar* QtWindowPeer::menuBar() const {
  // Not menuBar(), which would make one for a window that has none.
  auto* main = qobject_cast<QMainWindow*>(frame_);
  return main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
}

QtControlPeer* QtWindowPeer::controlPeer(const fw::Control& c) const {
  for (QtControlPeer* p : controls_)
    if (p->model() == &c) return p;
  return nullptr;
}

void QtWindowPeer::build() {
  content_->setFocusPolicy(Qt::NoFocus);
  Qt::WindowFlags flags = frame_->windowFlags();
  if (!model_->CloseBox || !model_->MinimizeBox || !model_->ZoomBox) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowCloseButtonHint, model_->CloseBox);
    flags.setFlag(Qt::WindowMinimizeButtonHint, model_->MinimizeBox && kind_ == fw::WindowKind::Document);
    flags.setFlag(Qt::WindowMaximizeButtonHint, model_->ZoomBox && model_->Resizable);
    frame_->setWindowFlags(flags);
  }
  if (kind_ == fw::WindowKind::Document) {
    fw::MenuBar* bar = model_->menuBar();
    if (!bar && fw::Application::current()) bar = fw::Application::current()->menuBar();
    if (bar && menuBar()) menus_ = new MenuBarPeer(driver_, *bar, menuBar());
    frame_->installEventFilter(&driver_);  // drawers follow their main window
  }
  for (fw::Control* c : model_->controls())
    if (QtControlPeer* p = QtControlPeer::create(*c, content_)) controls_.push_back(p);
  orderTabStops();
  applyTitle();
  applySize();
  modelChanged(fw::WindowProp::Cursor);
}

void QtWindowPeer::orderTabStops() {
  // The designs were made for a desktop whose Tab skips push buttons: their creation order puts OK
  // and Cancel between a sheet's fields. Tab visits the fields, lists, pop-ups and choices in that
  // order first and the push buttons after them, so that it goes from field to field as the person
  // reading the sheet expects.
  std::vector<QWidget*> stops, buttons;
  for (QtControlPeer* p : controls_) {
    QWidget* w = p->widget();
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    (dynamic_cast<fw::PushButton*>(p->model()) ? buttons : stops).push_back(w);
  }
  stops.insert(stops.end(), buttons.begin(), buttons.end());
  for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void QtWindowPeer::modelChanged(fw::WindowProp what) {
  if (!model_) return;
  switch (what) {
    case fw::WindowProp::Visible:
      model_->Visible() ? show() : hide();
      break;
    case fw::WindowProp::Title:
      applyTitle();
      break;
    case fw::WindowProp::Geometry:
      applySize();
      // A size set by the program while the window shows (the one saved with the library, say) is
      // kept to the screen as a size it opens with is; the person's own resizing is left as made.
      if (model_ && frame_->isVisible() && !applying_ && !resizedByPerson_ && kind_ != fw::WindowKind::Drawer) {
        fitOnScreen();
        if (model_) moveInside(frame_->pos());
      }
      break;
    case fw::WindowProp::Redraw:
      content_->update();
      break;
    case fw::WindowProp::Cursor:
      if (model_->MouseCursor() == fw::Cursor::Watch)
        frame_->setCursor(Qt::WaitCursor);
      else
        frame_->unsetCursor();
      break;
    case fw::WindowProp::Focus:
      if (!model_->focusedControl() && frame_->isVisible()) content_->setFocus(Qt::OtherFocusReason);
      break;
    case fw::WindowProp::Closed:
      closed();
      break;
  }
}

void QtWindowPeer::applyTitle() { frame_->setWindowTitle(QString::fromStdString(model_->Title())); }

int QtWindowPeer::chromeHeight() const {
  QMenuBar* bar = menuBar();
  if (!bar) return 0;
  const int h = bar->heightForWidth(model_->Width());
  return h > 0 ? h : bar->sizeHint().height();
}

void QtWindowPeer::applySize() {
  const bool wasApplying = applying_;
  applying_ = true;
  const int w = model_->Width(), h = model_->Height(), chrome = chromeHeight();
  if (model_->Resizable) {
    frame_->setMinimumSize(clampSize(model_->MinWidth), clampSize(model_->MinHeight + chrome));
    frame_->setMaximumSize(clampSize(model_->MaxWidth), clampSize(model_->MaxHeight + chrome));
    frame_->resize(w, h + chrome);
  } else {
    frame_->setFixedSize(w, h + chrome);
  }
  // The menu bar may take another height than it said: the content is what must be right.
  if (frame_->isVisible() && content_->size() != QSize(w, h)) {
    const QSize corrected = frame_->size() + QSize(w, h) - content_->size();
    if (model_->Resizable)
      frame_->resize(corrected);
    else
      frame_->setFixedSize(corrected);
  }
  applying_ = wasApplying;
}

void QtWindowPeer::contentResized() {
  if (!model_ || applying_ || !frame_->isVisible() || driver_.yielding()) return;
  const QSize now = content_->size();
  if (now == QSize(model_->Width(), model_->Height())) return;
  {
    const bool was = std::exchange(resizedByPerson_, true);
    model_->userResize(now.width(), now.height());
    resizedByPerson_ = was;
  }
  // The model keeps its size within its limits; the frame shows what it kept.
  if (model_ && content_->size() != QSize(model_->Width(), model_->Height())) applySize();
}

void QtWindowPeer::contentPainted(QWidget* on) {
  QPainter painter(on);
  if (!model_ || !fw::Application::current()) return;
  if (model_->HasBackColor) painter.fillRect(on->rect(), toQColor(model_->BackColor));
  QtGraphics g(painter, on->width(), on->height());
  if (QtDriver::programMayPaint(on)) model_->userPaint(g);
}

void QtWindowPeer::adoptParent(QWidget* parent) {
  if (parent == frame_ || frame_->parentWidget() == parent) return;
  const Qt::WindowFlags flags = frame_->windowFlags();
  frame_->setParent(parent, flags);
}

QRect QtWindowPeer::screenArea() const {
  QScreen* screen = frame_->screen();
  if (QWidget* parent = frame_->parentWidget()) screen = parent->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QMargins QtWindowPeer::decoration() const {
  if (frame_->isVisible()) {
    const QMargins own = decorationOf(frame_);
    if (!own.isNull()) return own;
  }
  for (const auto& other : driver_.peers())
    if (other && other->frame()->isVisible() && !decorationOf(other->frame()).isNull())
      return decorationOf(other->frame());
  return kDecorationGuess;
}

void QtWindowPeer::fitOnScreen() {
  const QRect area = screenArea();
  if (!model_ || !area.isValid()) return;
  // A window whose menu bar is the way back to the others shows every menu of it, not a few and
  // a "»"; no window is made larger than the screen leaves room for, frame and menu bar included.
  const QMargins d = decoration();
  const int roomW = area.width() - d.left() - d.right();
  const int roomH = area.height() - d.top() - d.bottom() - chromeHeight();
  QMenuBar* bar = menuBar();
  const int w = std::min(std::max(model_->Width(), bar ? bar->sizeHint().width() : 0), roomW);
  const int h = std::min(model_->Height(), roomH);
  if (model_->Resizable && (w != model_->Width() || h != model_->Height())) model_->userResize(w, h);
}

void QtWindowPeer::moveInside(QPoint to) {
  // The frame stands wholly inside the screen's free area: the window manager's frame, the menu bar
  // and the content. A window larger than the area keeps its top left corner on it.
  const QRect area = screenArea();
  if (area.isValid()) {
    const QMargins d = decoration();
    const int outerW = frame_->width() + d.left() + d.right(), outerH = frame_->height() + d.top() + d.bottom();
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - outerW)));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - outerH)));
  }
  if (frame_->pos() != to) frame_->move(to);
}

void QtWindowPeer::placeFirstTime() {
  QWidget* parent = frame_->parentWidget();
  const QSize size = frame_->size();
  auto centreOn = [&](const QRect& area) { moveInside(area.center() - QPoint(size.width() / 2, size.height() / 2)); };
  if (kind_ == fw::WindowKind::Drawer) return;  // placed at every show
  if (model_->Place == fw::Placement::CentreOnScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) centreOn(screen->availableGeometry());
  } else if (kind_ == fw::WindowKind::Sheet) {
    placeSheet();
  } else if ((model_->Place == fw::Placement::OnParent || kind_ == fw::WindowKind::MovableModal) && parent) {
    centreOn(parent->frameGeometry());
  }
}

void QtWindowPeer::placeSheet() {
  QWidget* parent = frame_->parentWidget();
  if (!parent) return;
  // A sheet comes down from the top of its window's content.
  const QRect p = parent->geometry();
  moveInside({p.left() + (p.width() - frame_->width()) / 2, p.top() + menuBarHeight(parent)});
}

QtWindowPeer* QtWindowPeer::drawerParent() const {
  if (!model_) return nullptr;
  if (fw::Window* parent = model_->parentWindow()) {
    auto* peer = dynamic_cast<QtWindowPeer*>(parent->peer());
    return peer != this ? peer : nullptr;
  }
  QtWindowPeer* main = driver_.mainPeer();
  return main != this ? main : nullptr;
}

void QtWindowPeer::placeDrawer(bool showing) {
  QtWindowPeer* main = drawerParent();
  if (!main || !model_) return;
  const QRect g = main->frame()->frameGeometry();
  const QSize size = frame_->frameGeometry().size();
  QScreen* screen = main->frame()->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  if (showing) drawerOnLeft_ = false;  // the right side first
  if (room.isValid()) {
    // The drawer keeps its side while there is room for it there; else it goes to the side that
    // has room, else to the one with more.
    const int roomLeft = g.left() - room.left(), roomRight = room.right() - g.right();
    const bool fitsLeft = roomLeft >= size.width(), fitsRight = roomRight >= size.width();
    if (!(drawerOnLeft_ ? fitsLeft : fitsRight))
      drawerOnLeft_ = (drawerOnLeft_ ? fitsRight : fitsLeft) ? !drawerOnLeft_ : roomLeft > roomRight;
  }
  QPoint at(drawerOnLeft_ ? g.left() - size.width() : g.right() + 1, g.top());
  if (room.isValid()) {
    // On the screen even so, though it then covers part of its window.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  }
  drawerPlacedSize_ = size;
  frame_->move(at);
}

void QtWindowPeer::drawerFrameChanged() {
  // Only a new frame size: a drawer that followed every move of its own could fight the window
  // manager over where it stands.
  if (frame_->isVisible() && frame_->frameGeometry().size() != drawerPlacedSize_) placeDrawer();
}

void QtWindowPeer::markAsToolBar() {
  // Window managers give a window that cannot be maximised a maximise button all the same (openbox
  // does, one that does nothing); a drawer, which follows its window, has only its close box. To
  // them it is a tool bar of its window. Qt's X11 plugin reads the type as the flags are set, and
  // again whenever it makes the drawer's native window anew.
  frame_->winId();
  QWindow* window = frame_->windowHandle();
  if (!window || window->property("_q_xcb_wm_window_type").isValid()) return;
  constexpr int kToolBar = 0x8;  // _NET_WM_WINDOW_TYPE_TOOLBAR in the plugin's own numbering
  window->setProperty("_q_xcb_wm_window_type", kToolBar);
  // Flags set as they were are not passed on: a hint that means nothing on X11 goes there and back.
  const Qt::WindowFlags flags = window->flags();
  window->setFlags(flags ^ Qt::WindowContextHelpButtonHint);
  window->setFlags(flags);
}

void QtWindowPeer::show() {
  QWidget* parent = nullptr;
  switch (kind_) {
    case fw::WindowKind::Sheet:
      // On the main window, whichever window is in front, also while the program starts.
      parent = driver_.mainPeer() && driver_.mainPeer() != this ? driver_.mainPeer()->frame() : nullptr;
      break;
    case fw::WindowKind::MovableModal:
      parent = driver_.frontDocumentPeer() ? driver_.frontDocumentPeer()->frame() : nullptr;
      if (!parent && driver_.mainPeer() != this && driver_.mainPeer()) parent = driver_.mainPeer()->frame();
      break;
    case fw::WindowKind::Drawer:
      parent = drawerParent() ? drawerParent()->frame() : nullptr;
      break;
    case fw::WindowKind::Floating:
      parent = driver_.mainPeer() && driver_.mainPeer() != this ? driver_.mainPeer()->frame() : nullptr;
      break;
    case fw::WindowKind::Document:
      break;
  }
  // A sheet holds its window whether or not the program waits for it.
  const Qt::WindowModality modality = kind_ == fw::WindowKind::Sheet ? Qt::WindowModal
                                      : model_->isModal()            ? Qt::ApplicationModal
                                                                     : Qt::NonModal;
  const bool showing = !frame_->isVisible();
  if (showing) {
    awaitingFirstFocus_ = true;
    if (isNotice()) keysBefore_ = driver_.keysBefore();
  }
  applying_ = true;
  if (kind_ != fw::WindowKind::Document) adoptParent(parent);
  if (frame_->windowModality() != modality) {
    // Modality is set while the window is hidden.
    if (frame_->isVisible()) frame_->hide();
    frame_->setWindowModality(modality);
  }
  fitOnScreen();
  if (!model_) {
    applying_ = false;
    return;
  }
  // A sheet comes down from its window wherever that window now stands.
  if (!placed_ || kind_ == fw::WindowKind::Sheet) {
    placeFirstTime();
    placed_ = true;
  }
  if (kind_ == fw::WindowKind::Drawer) placeDrawer(true);
  // A control the program gave the focus before the window had its widgets gets it now, before the
  // window system hands the focus to the first control.
  if (fw::Control* focused = model_->focusedControl())
    if (QtControlPeer* peer = controlPeer(*focused)) peer->widget()->setFocus(Qt::OtherFocusReason);
  if (kind_ == fw::WindowKind::Drawer) markAsToolBar();
  // Last before it shows: the window system's window is made here, once its parent and kind are set.
  if (showing) paintBackgroundAtOnce(frame_);
  frame_->show();
  applying_ = false;
  if (!model_) return;
  applySize();
  // Placed again now that it has its frame, if the window system framed it at once.
  if (kind_ == fw::WindowKind::Drawer) drawerFrameChanged();
  frame_->raise();
  if (kind_ != fw::WindowKind::Drawer) frame_->activateWindow();
  driver_.broughtForward(frame_);
}

void QtWindowPeer::hide() {
  const bool wasVisible = frame_->isVisible();
  applying_ = true;
  frame_->hide();
  applying_ = false;
  endModalLoops();
  if (wasVisible) giveKeysBack();
}

void QtWindowPeer::giveKeysBack() {
  if (isNotice()) driver_.giveKeysBack(std::exchange(keysBefore_, {}));
}

void QtWindowPeer::removeModalLoop(QEventLoop* loop) {
  std::erase_if(modalLoops_, [loop](const QPointer<QEventLoop>& l) { return !l || l == loop; });
}

void QtWindowPeer::endModalLoops() {
  for (const auto& loop : modalLoops_)
    if (loop) loop->quit();
}

void QtWindowPeer::closed() {
  endModalLoops();
  // Other windows that stood on this one (a drawer, a sheet kept hidden) live on without it.
  for (const auto& other : driver_.peers())
    if (other && other != this && other->frame()->parentWidget() == frame_) {
      const bool wasVisible = other->frame()->isVisible();
      other->frame()->setParent(nullptr, other->frame()->windowFlags());
      if (wasVisible) other->frame()->show();
    }
  fw::Window* model = model_;
  for (QtControlPeer* c : controls_) c->detach(true);
  if (model->peer() == this) model->setPeer(nullptr);
  model_ = nullptr;
  if (menus_) menus_->detach();
  applying_ = true;
  const bool wasVisible = frame_->isVisible();
  frame_->hide();
  if (wasVisible) giveKeysBack();
  driver_.windowClosed(*this);
  frame_->deleteLater();
}

void QtWindowPeer::abandon() {
  model_ = nullptr;
  for (QtControlPeer* c : controls_) c->detach(false);
  if (menus_) menus_->detach();
  endModalLoops();
}

void QtWindowPeer::frameCloseRequested() {
  if (!model_ || driver_.yielding() || !model_->CloseBox) return;
  model_->userClose();
}

bool QtWindowPeer::frameKey(QKeyEvent* e) {
  if (!model_ || driver_.yielding() || e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
  fw::PushButton* button = nullptr;
  if (e->key() == Qt::Key_Escape) {
    button = model_->escapeButton();
  } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    for (fw::Control* c : model_->controls())
      if (auto* b = dynamic_cast<fw::PushButton*>(c); b && b->Default && b->Visible() && b->Enabled()) {
        button = b;
        break;
      }
  }
  if (!button) return false;
  button->userPush();
  return true;
}

namespace {

// The modal window that holds `window` back from the person's input, if one does: an application
// modal one holds every other window, a sheet its own window and what stands on that. A window that
// stands on the modal one (a notice over a sheet) is not held.
QWidget* modalHolding(QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == window || !modal->isVisible()) return nullptr;
  for (QWidget* w = window->parentWidget(); w; w = w->parentWidget())
    if (w->window() == modal) return nullptr;
  if (modal->windowModality() == Qt::ApplicationModal) return modal;
  for (QWidget* held = modal->parentWidget(); held; held = held->parentWidget())
    for (QWidget* w = window; w; w = w->parentWidget())
      if (w->window() == held->window()) return modal;
  return nullptr;
}

}  // namespace

void QtWindowPeer::frameActivated(bool byClick) {
  // A click on a window that a sheet or a modal window holds makes it active in the window
  // manager's eyes, though it takes no input: the keys would go nowhere. The one that holds it
  // takes them back at once.
  if (QWidget* modal = modalHolding(frame_)) {
    modal->raise();
    modal->activateWindow();
    return;
  }
  fw::Application* app = fw::Application::current();
  if (!model_ || !app || applying_ || driver_.yielding() || !model_->Visible()) return;
  // Window systems may activate a drawer as it appears; it comes to the front only when the person
  // clicks in it.
  if (kind_ == fw::WindowKind::Drawer && !byClick) return;
  // Showing a window from code brought it forward already; only the person's doing counts.
  if (!app->windows().empty() && app->windows().front() == model_) return;
  model_->userActivate();
}

}  // namespace desktop
