#pragma once
// The peer of one model control: one widget, a direct child of its window's content widget, placed
// absolutely. The model owns every value; the peer copies values to the widget when the model says
// they changed, and hands the person's actions to the model's user-entry methods.
#include <QObject>
#include <string>

#include "platform/Control.h"
#include "platform/Peer.h"

class QFont;
class QLineEdit;
class QRect;
class QMouseEvent;
class QWidget;

namespace desktop {

class QtControlPeer : public QObject, public fw::ControlPeer {
public:
  // The widget for the control's kind, with its peer as the widget's child; null for kinds that
  // have no view (timers, contextual menus).
  static QtControlPeer* create(fw::Control& model, QWidget* content);

  void modelChanged(fw::Prop what) final;
  // Text widgets do the standard edits by their own slots of the same names.
  bool edit(fw::EditCommand command) override;
  // Copies every value of the model to the widget.
  void refreshAll();
  // The width the widget needs to show the model's own text (a label's lines, a caption) whole, in
  // its font and style; -1 for a kind that shows no such text.
  virtual int wholeTextWidth() const { return -1; }

  fw::Control* model() const { return model_; }
  QWidget* widget() const { return widget_; }
  // Stops talking to the model; with modelAlive the model forgets this peer too.
  void detach(bool modelAlive);

protected:
  QtControlPeer(fw::Control& model, QWidget* widget);

  // The kind's own values. Called while `updating()`, so that widget signals raised by the copy are
  // not taken for the person's actions.
  virtual void apply(fw::Prop what) {}
  virtual void applyAll() {}
  bool updating() const { return updating_ > 0; }
  // Whether a signal of the widget is the person's: the peer is attached and not copying.
  bool fromUser() const { return model_ && updating_ == 0; }

  struct Updating {
    explicit Updating(QtControlPeer& p) : peer(p) { ++peer.updating_; }
    ~Updating() { --peer.updating_; }
    QtControlPeer& peer;
  };

  bool eventFilter(QObject* watched, QEvent* event) override;

  fw::Control* model_;
  QWidget* widget_;

private:
  void applyCommon(fw::Prop what);
  void takeKeysFromToolWindow();
  int updating_ = 0;
};

// Model text for a widget: CR line ends become line feeds.
QString displayText(const std::string& text);
// The beginning of a text that a view lays out whole each time it sizes, paints or elides it (a
// list's cell, a label): a field of 40 MB read from a file would keep the window busy for minutes.
// At most kShownBytes, cut where a character begins and ended by an ellipsis; the model keeps the
// whole text.
inline constexpr size_t kShownBytes = 8 * 1024;
QString shownText(const std::string& text);
// A text for a view that shows it whole or cut in the middle (a label, a notice): the text itself
// up to kShownBytes, else its beginning and its end around "…".
QString shownEnds(const std::string& text);
// The text with a line break inside each word that is wider than `width` in that font, where a
// line of that width ends; the text itself where every word fits. Laid out word-wrapped at that
// width, no line of it is wider.
QString brokenWords(const QString& text, const QFont& font, int width);
// The text as `height` pixels show it, wrapped at `width` in that font: whole, or the most of its
// beginning and end around "…" that fit (at least a line), its long words broken (brokenWords).
QString fittedText(const QString& text, const QFont& font, int width, int height);
// The text of a notice box (a QMessageBox) as fittedText gives it for the room such a box has on
// its screen: at most half the screen wide, its title, buttons and margins below the text.
QString noticeText(const QString& text, const QWidget& box);
// Each line of the text that is wider than `width` in that font cut in its middle to that width,
// the cut marked by "…".
QString elidedLines(const QString& text, const QFont& font, int width);
// Whether a single-line editor shows the text whole and takes the person's keys: whether it has no
// more characters than a field takes from the person (fw::kMostFieldCharacters). A longer text is
// shown cut (shownText) and read-only, so that no key hands the model the cut text.
bool fitsLineEditor(const std::string& text);
// Makes a line editor refuse whole, and tell the person of (fw::Application::userTextTooLong), every
// edit that would leave more characters in it than a field takes: typed, pasted by key, by the
// middle button or from its menu, dropped, or put in by an input method. Left to itself Qt cuts
// what is pasted past 32,767 characters without a word.
void boundLineEdit(QLineEdit* edit);
// "System" is the application font, "SmallSystem" the same family smaller; any other name is a family
// name. A size of n is n pixels; 0 keeps the default size.
QFont fontFor(const std::string& name, int size);
// Push-button and check-box captions are plain text: "&" is no mnemonic.
QString captionText(const std::string& caption);
// The room a button, check box or radio button gives its caption at its present size, as its style
// draws it; the whole widget for another kind.
QRect captionRoom(const QWidget* button);
// The width a button of that kind needs for the caption on one line, whole.
int wholeCaptionWidth(const QWidget* button, const QString& caption);
// A press that asks for a contextual menu: the right button, or the left one with Control held.
bool isContextualClick(const QMouseEvent& e);

// The kinds bound in their own files.
QtControlPeer* createListBoxPeer(fw::Control& model, QWidget* content);
QtControlPeer* createTextAreaPeer(fw::Control& model, QWidget* content);
QtControlPeer* createChoicePeer(fw::Control& model, QWidget* content);  // pop-up, radio, check box, bevel

}  // namespace desktop
