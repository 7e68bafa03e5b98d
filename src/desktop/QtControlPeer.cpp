#include "desktop/QtControlPeer.h"
#include "desktop/QtDriver.h"
#include "desktop/QtWindowPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QValidator>
#include <cmath>
#include <memory>
#include <vector>

#include "desktop/QtGraphics.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Strings.h"
#include "platform/TextArea.h"

namespace desktop {

QString displayText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString shownText(const std::string& text) {
  if (text.size() <= kShownBytes) return displayText(text);
  // Back to where a character begins: a UTF-8 sequence is never split, and so neither is the pair
  // of surrogates it would make.
  size_t cut = kShownBytes;
  for (int back = 0; back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
  return displayText(text.substr(0, cut)) + QChar(0x2026);
}

QString shownEnds(const std::string& text) {
  if (text.size() <= kShownBytes) return displayText(text);
  // Cut where characters begin: a UTF-8 sequence is never split, and so neither is the pair of
  // surrogates it would make.
  const auto continues = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  size_t headEnd = kShownBytes * 3 / 4, tailStart = text.size() - kShownBytes / 4;
  for (int back = 0; back < 3 && continues(headEnd); ++back) --headEnd;
  for (int on = 0; on < 3 && continues(tailStart); ++on) ++tailStart;
  return displayText(text.substr(0, headEnd)) + QChar(0x2026) + displayText(text.substr(tailStart));
}

QString brokenWords(const QString& text, const QFont& font, int width) {
  if (width <= 0) return text;
  QString broken;
  broken.reserve(text.size() + 16);
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  for (qsizetype p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) broken += QLatin1Char('\n');
    const QString& paragraph = paragraphs[p];
    // Laid out as a label lays it out, but breaking a word that has no line of its own wide enough
    // rather than letting it run past the edge; only those breaks are made here, the others are
    // the label's own.
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      starts.push_back(line.textStart());
    }
    layout.endLayout();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
    qsizetype from = 0;
    for (const int start : starts) {
      if (start <= from) continue;
      breaks.setPosition(start);
      if (breaks.isAtBoundary()) continue;
      broken += QStringView(paragraph).mid(from, start - from);
      broken += QLatin1Char('\n');
      from = start;
    }
    broken += QStringView(paragraph).mid(from);
  }
  return broken;
}

QString fittedText(const QString& text, const QFont& font, int width, int height) {
  const QFontMetrics metrics(font);
  const auto tall = [&](const QString& shown) {
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown)
        .height();
  };
  // A room lower than a line still shows its first line, as the label does.
  height = std::max(height, metrics.height());
  const QString whole = brokenWords(text, font, width);
  if (tall(whole) <= height) return whole;
  // Cut in the middle, as a name is echoed: the beginning and the end stay in view, the beginning
  // with the larger part.
  const auto cut = [&](qsizetype keep) {
    const qsizetype tail = keep * 3 / 10;
    qsizetype head = keep - tail, tailStart = text.size() - tail;
    if (head > 0 && text[head - 1].isHighSurrogate()) --head;
    if (tail > 0 && text[tailStart].isLowSurrogate()) ++tailStart;
    return brokenWords(text.left(head) + QChar(0x2026) + text.mid(tailStart), font, width);
  };
  qsizetype fits = 0, over = text.size();
  while (over - fits > 1) {
    const qsizetype middle = (fits + over) / 2;
    (tall(cut(middle)) <= height ? fits : over) = middle;
  }
  return cut(fits);
}

QString noticeText(const QString& text, const QWidget& box) {
  QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
  return fittedText(text, box.font(), std::min(area.width() / 2, 500) - 80, area.height() - 200);
}

QString elidedLines(const QString& text, const QFont& font, int width) {
  if (width <= 0) return text;
  const QFontMetrics metrics(font);
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (metrics.horizontalAdvance(line) > width) line = metrics.elidedText(line, Qt::ElideMiddle, width);
  return lines.join(QLatin1Char('\n'));
}

bool fitsLineEditor(const std::string& text) { return !fw::tooLongForAField(text); }

namespace {

// Characters (code points) in UTF-16, as the model counts them: a pair of surrogates is one.
qsizetype characters(QStringView text) {
  qsizetype n = text.size();
  for (QChar c : text)
    if (c.isLowSurrogate()) --n;
  return n;
}

// Qt asks the validator about every edit before it lays the new text out, and takes the edit back
// whole when it says Invalid. A drag is looked at before Qt takes it: Qt would accept the move an
// editor offers for the text dragged out of it (our own page editors do), and the editor would
// delete its text while the field refuses it. A drag too long for the field is offered a copy
// alone, and its drop is refused.
class FieldBound : public QValidator {
public:
  explicit FieldBound(QLineEdit* edit) : QValidator(edit), edit_(edit) { edit->installEventFilter(this); }

  State validate(QString& text, int&) const override {
    if (characters(text) <= fw::kMostFieldCharacters) return Acceptable;
    refuse();
    return Invalid;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The kind of event first: the editor, being destroyed, still sends its last focus events
    // through here when it is a QLineEdit no more.
    const QEvent::Type type = event->type();
    if (watched != edit_ || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
      return false;
    if (edit_->isReadOnly()) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    // Measured once a drag: the text of another program's drag comes from it at each asking.
    if (type == QEvent::DragEnter) {
      const QMimeData* mime = drag->mimeData();
      dragTooLong_ = mime && mime->hasText() &&
                     characters(edit_->text()) + characters(mime->text()) > fw::kMostFieldCharacters;
    }
    if (!dragTooLong_) return false;
    if (type == QEvent::Drop) {
      dragTooLong_ = false;
      drag->setDropAction(Qt::IgnoreAction);
      drag->ignore();
      refuse();
    } else if (drag->possibleActions() & Qt::CopyAction) {
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
    } else {
      drag->ignore();
    }
    return true;
  }

private:
  bool dragTooLong_ = false;
  static void refuse() {
    if (fw::Application* app = fw::Application::current()) app->userTextTooLong();
  }
  QLineEdit* edit_;
};

}  // namespace

void boundLineEdit(QLineEdit* edit) {
  // Room for every edit the validator lets through (a character takes at most two units of UTF-16)
  // and one unit more, so that Qt never cuts an edit before the validator sees that it is too long.
  edit->setMaxLength(2 * fw::kMostFieldCharacters + 1);
  edit->setValidator(new FieldBound(edit));
}

QFont fontFor(const std::string& name, int size) {
  QFont font = QApplication::font();
  if (fw::textEquals(name, "SmallSystem"))
    font.setPixelSize(11);
  else if (!name.empty() && !fw::textEquals(name, "System"))
    font.setFamily(QString::fromStdString(name));
  if (size > 0) font.setPixelSize(size);
  return font;
}

QString captionText(const std::string& caption) {
  QString s = QString::fromStdString(caption);
  s.replace(QLatin1Char('&'), QLatin1String("&&"));
  return s;
}

QRect captionRoom(const QWidget* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  QStyle::SubElement room;
  if (auto* push = qobject_cast<const QPushButton*>(button)) {
    room = QStyle::SE_PushButtonContents;
    if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  } else if (qobject_cast<const QCheckBox*>(button)) {
    room = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<const QRadioButton*>(button)) {
    room = QStyle::SE_RadioButtonContents;
  } else {
    return button->rect();
  }
  option.text = static_cast<const QAbstractButton*>(button)->text();
  return button->style()->subElementRect(room, &option, button);
}

int wholeCaptionWidth(const QWidget* button, const QString& caption) {
  const QRect line(0, 0, 1 << 20, std::max(button->height(), 1));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
  const int text = button->style()->itemTextRect(button->fontMetrics(), line, flags, true, caption).width();
  return button->width() - captionRoom(button).width() + text;
}

bool isContextualClick(const QMouseEvent& e) {
  return e.button() == Qt::RightButton || (e.button() == Qt::LeftButton && (e.modifiers() & Qt::ControlModifier));
}

QImage toQImage(const fw::Picture& picture) {
  const int w = picture.Width(), h = picture.Height();
  if (w <= 0 || h <= 0 || picture.rgba().size() < static_cast<size_t>(w) * h * 4) return {};
  if (picture.Transparent != 1) {
    // Over the picture's own pixels, read only: a large picture is held once, not again for its
    // view. The image (and every copy of it) keeps their owner alive, so the picture may go first.
    auto* owner = new std::shared_ptr<const unsigned char>(picture.pixels());
    return QImage(
        owner->get(), w, h, qsizetype(w) * 4, QImage::Format_RGBA8888,
        [](void* info) { delete static_cast<std::shared_ptr<const unsigned char>*>(info); }, owner);
  }
  // White made transparent: changed pixels need a copy of their own.
  QImage image = QImage(picture.rgba().data(), w, h, qsizetype(w) * 4, QImage::Format_RGBA8888).copy();
  for (int y = 0; y < h; ++y) {
    auto* px = reinterpret_cast<uchar*>(image.scanLine(y));
    for (int x = 0; x < w; ++x, px += 4)
      if (px[0] == 255 && px[1] == 255 && px[2] == 255) px[3] = 0;
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// The common part.

QtControlPeer::QtControlPeer(fw::Control& model, QWidget* widget) : QObject(widget), model_(&model), widget_(widget) {
  widget_->setObjectName(QString::fromStdString(model.Name()));
  widget_->installEventFilter(this);
  if (!model.AcceptFocus) widget_->setFocusPolicy(Qt::NoFocus);
  model.setPeer(this);
}

void QtControlPeer::detach(bool modelAlive) {
  if (model_ && modelAlive && model_->peer() == this) model_->setPeer(nullptr);
  model_ = nullptr;
}

void QtControlPeer::modelChanged(fw::Prop what) {
  if (!model_) return;
  Updating guard(*this);
  applyCommon(what);
  apply(what);
}

bool QtControlPeer::edit(fw::EditCommand command) {
  if (!model_) return false;
  const char* slot = "undo";
  switch (command) {
    case fw::EditCommand::Undo: slot = "undo"; break;
    case fw::EditCommand::Cut: slot = "cut"; break;
    case fw::EditCommand::Copy: slot = "copy"; break;
    case fw::EditCommand::Paste: slot = "paste"; break;
    case fw::EditCommand::SelectAll: slot = "selectAll"; break;
  }
  return QMetaObject::invokeMethod(widget_, slot);
}

void QtControlPeer::refreshAll() {
  if (!model_) return;
  Updating guard(*this);
  for (fw::Prop p : {fw::Prop::Geometry, fw::Prop::Enabled, fw::Prop::Font}) applyCommon(p);
  applyAll();
  applyCommon(fw::Prop::Visible);
}

void QtControlPeer::applyCommon(fw::Prop what) {
  switch (what) {
    case fw::Prop::Geometry:
      widget_->setGeometry(model_->Left(), model_->Top(), std::max(0, model_->Width()), std::max(0, model_->Height()));
      break;
    case fw::Prop::Visible:
      widget_->setVisible(model_->Visible());
      break;
    case fw::Prop::Enabled:
      widget_->setEnabled(model_->Enabled());
      break;
    case fw::Prop::Font:
      widget_->setFont(fontFor(model_->TextFont(), model_->TextSize()));
      break;
    case fw::Prop::Focus:
      if (!model_->HasFocus()) break;
      if (!widget_->hasFocus()) widget_->setFocus(Qt::OtherFocusReason);
      takeKeysFromToolWindow();
      break;
    default:
      break;
  }
}

void QtControlPeer::takeKeysFromToolWindow() {
  // The program gives the focus to a control while the person works in a drawer or a tool window
  // (a double-click in the drawer finds a part in the page): the keys are meant for the control, and
  // only the active window gets keys, so the control's window becomes the active one.
  QWidget* window = widget_->window();
  QWidget* active = QApplication::activeWindow();
  if (!active || active == window || !window->isVisible() || active->windowType() != Qt::Tool) return;
  if (!active->property("tessaryWindow").toBool()) return;
  window->raise();
  window->activateWindow();
  if (QtDriver* driver = QtDriver::current()) driver->broughtForward(window);
}

bool QtControlPeer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == QEvent::FocusIn && fromUser()) {
    // A menu closing, or the window coming back to the front after a sheet or a message box, gives
    // the focus back to the control that had it: the model knows that one already. A window that
    // opens gives it to its first control, which the model must learn.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && !model_->HasFocus()) model_->userFocus();
    // A field that gets the focus as its window opens has its text selected, as on every desktop,
    // so that what the person types replaces a preset answer.
    auto* window = model_ ? dynamic_cast<QtWindowPeer*>(model_->window().peer()) : nullptr;
    if (window && window->takeFirstFocus())
      if (auto* edit = qobject_cast<QLineEdit*>(widget_)) edit->selectAll();
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Static text.

namespace {

class StaticTextPeer : public QtControlPeer {
public:
  StaticTextPeer(fw::StaticText& m, QLabel* label) : QtControlPeer(m, label), label_(label) {
    label_->setTextFormat(Qt::PlainText);
  }

private:
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Text || what == fw::Prop::Style || what == fw::Prop::Geometry || what == fw::Prop::Font)
      applyAll();
  }
  void applyAll() override {
    auto& m = static_cast<fw::StaticText&>(*model_);
    // A sheet grows to show its texts, up to the screen's height. A text that has no room to be
    // shown whole is shown cut in the middle, both its ends in view: a word wider than the label is
    // broken, a text taller than the label loses its middle lines, a line of a one-line label its
    // middle characters.
    const QString text = shownEnds(m.Text());
    label_->setText(m.Multiline ? fittedText(text, label_->font(), m.Width(), m.Height())
                                : elidedLines(text, label_->font(), m.Width()));
    label_->setWordWrap(m.Multiline);
    const Qt::Alignment h = m.Alignment == fw::Align::Centre  ? Qt::AlignHCenter
                            : m.Alignment == fw::Align::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    label_->setAlignment(h | Qt::AlignTop);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, toQColor(m.TextColor));
    label_->setPalette(pal);
  }
  int wholeTextWidth() const override {
    auto& m = static_cast<fw::StaticText&>(*model_);
    if (m.Multiline) return -1;
    // The whole pixels a line covers, its fraction of one too.
    const QFontMetricsF metrics(label_->font());
    int widest = 0;
    for (const QString& line : shownEnds(m.Text()).split(QLatin1Char('\n')))
      widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(line))));
    return label_->width() - label_->contentsRect().width() + widest;
  }
  QLabel* label_;
};

// ---------------------------------------------------------------------------------------------
// Push button. Return and Escape are the window's (see QtWindowPeer::frameKey); a click does not
// take the focus, so a list keeps its selection for the button's action.

class PushButtonPeer : public QtControlPeer {
public:
  PushButtonPeer(fw::PushButton& m, QPushButton* button) : QtControlPeer(m, button), button_(button) {
    button_->setAutoDefault(false);
    if (m.AcceptFocus) button_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button_, &QPushButton::clicked, this, [this] {
      if (fromUser()) static_cast<fw::PushButton*>(model_)->userPush();
    });
  }

private:
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Caption || what == fw::Prop::Style) applyAll();
  }
  void applyAll() override {
    auto& m = static_cast<fw::PushButton&>(*model_);
    button_->setText(captionText(m.Caption()));
    button_->setDefault(m.Default);
  }
  int wholeTextWidth() const override { return wholeCaptionWidth(button_, button_->text()); }
  QPushButton* button_;
};

// ---------------------------------------------------------------------------------------------
// Single-line field.

class TextFieldPeer : public QtControlPeer {
public:
  TextFieldPeer(fw::TextField& m, QLineEdit* edit) : QtControlPeer(m, edit), edit_(edit) {
    boundLineEdit(edit_);
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (fromUser()) static_cast<fw::TextField*>(model_)->userType(text.toStdString());
    });
  }

private:
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Text || what == fw::Prop::Style) applyAll();
  }
  void applyAll() override {
    auto& m = static_cast<fw::TextField&>(*model_);
    // A text longer than the field takes from the person (the program may put one there: a remark
    // of megabytes read from the library) is shown cut, and cannot be typed into: the model keeps
    // it whole.
    const bool whole = fitsLineEditor(m.Text());
    const QString text = whole ? QString::fromStdString(m.Text()) : shownText(m.Text());
    // The text the person just typed comes back from the model unchanged: leave the caret be.
    if (edit_->text() != text) edit_->setText(text);
    edit_->setEchoMode(m.Password ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setReadOnly(m.ReadOnly || !whole);
    edit_->setFrame(m.Border);
  }
  QLineEdit* edit_;
};

// ---------------------------------------------------------------------------------------------
// Canvas: the backdrop at the top left in its natural size, then the program's own drawing.

class CanvasWidget : public QWidget {
public:
  using QWidget::QWidget;
  std::function<void(QPainter&)> paint;
  std::function<void(QMouseEvent*)> press, release;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (paint) paint(painter);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (press) press(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (release) release(e);
  }
};

class CanvasPeer : public QtControlPeer {
public:
  CanvasPeer(fw::Canvas& m, CanvasWidget* w) : QtControlPeer(m, w), canvas_(w) {
    canvas_->paint = [this](QPainter& p) { paint(p); };
    canvas_->press = [this](QMouseEvent* e) {
      if (!fromUser()) return;
      const QPoint at = e->position().toPoint();
      static_cast<fw::Canvas*>(model_)->userMouseDown(at.x(), at.y(), isContextualClick(*e));
    };
    canvas_->release = [this](QMouseEvent* e) {
      if (!fromUser()) return;
      const QPoint at = e->position().toPoint();
      static_cast<fw::Canvas*>(model_)->userMouseUp(at.x(), at.y());
    };
  }

private:
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Picture) {
      applyAll();
    } else if (what == fw::Prop::Redraw) {
      // The program redraws while it works; the view must show it now, not after the handler.
      // A refresh asked from the paint handler itself waits for the next round.
      if (canvas_->isVisible() && !painting_)
        canvas_->repaint();
      else
        canvas_->update();
    }
  }
  void applyAll() override {
    auto& m = static_cast<fw::Canvas&>(*model_);
    image_ = m.Backdrop ? toQImage(*m.Backdrop) : QImage();
    transparent_ = m.Backdrop ? m.Backdrop->Transparent : 0;
    canvas_->update();
  }
  void paint(QPainter& p) {
    if (!model_) return;
    auto& m = static_cast<fw::Canvas&>(*model_);
    // Transparent may be switched after the picture was set.
    if (m.Backdrop && m.Backdrop->Transparent != transparent_) applyAll();
    if (!image_.isNull()) p.drawImage(0, 0, image_);
    QtGraphics g(p, canvas_->width(), canvas_->height());
    painting_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{painting_};
    if (QtDriver::programMayPaint(canvas_)) m.userPaint(g);
  }
  CanvasWidget* canvas_;
  bool painting_ = false;
  QImage image_;
  int transparent_ = 0;
};

// ---------------------------------------------------------------------------------------------

class SeparatorPeer : public QtControlPeer {
public:
  SeparatorPeer(fw::Separator& m, QFrame* f) : QtControlPeer(m, f), frame_(f) {}

private:
  void applyAll() override {
    frame_->setFrameShape(static_cast<fw::Separator&>(*model_).Vertical ? QFrame::VLine : QFrame::HLine);
    frame_->setFrameShadow(QFrame::Sunken);
  }
  QFrame* frame_;
};

}  // namespace

QtControlPeer* QtControlPeer::create(fw::Control& model, QWidget* content) {
  QtControlPeer* peer = nullptr;
  if (auto* m = dynamic_cast<fw::StaticText*>(&model))
    peer = new StaticTextPeer(*m, new QLabel(content));
  else if (auto* m = dynamic_cast<fw::PushButton*>(&model))
    peer = new PushButtonPeer(*m, new QPushButton(content));
  else if (auto* m = dynamic_cast<fw::TextField*>(&model))
    peer = new TextFieldPeer(*m, new QLineEdit(content));
  else if (auto* m = dynamic_cast<fw::Canvas*>(&model))
    peer = new CanvasPeer(*m, new CanvasWidget(content));
  else if (auto* m = dynamic_cast<fw::Separator*>(&model))
    peer = new SeparatorPeer(*m, new QFrame(content));
  else if (dynamic_cast<fw::ListBox*>(&model))
    peer = createListBoxPeer(model, content);
  else if (dynamic_cast<fw::TextArea*>(&model))
    peer = createTextAreaPeer(model, content);
  else
    peer = createChoicePeer(model, content);  // null for kinds with no view
  if (peer) peer->refreshAll();
  return peer;
}

}  // namespace desktop
