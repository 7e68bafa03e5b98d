// The styled multi-line field on a plain-text editor with character colours. The model counts
// characters (code points) and ends lines with CR; the Qt document counts UTF-16 units and ends
// paragraphs with U+2029, one unit each, so positions map by counting characters outside the BMP.
#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "desktop/QtControlPeer.h"
#include "desktop/QtGraphics.h"
#include "platform/Application.h"
#include "platform/TextArea.h"

namespace desktop {

namespace {

// Model position -> document position, over the model's characters.
int toDocPos(const std::u32string& text, int pos) {
  pos = std::clamp(pos, 0, static_cast<int>(text.size()));
  int doc = pos;
  for (int i = 0; i < pos; ++i)
    if (text[i] > 0xFFFF) ++doc;
  return doc;
}

// Document position -> model position, over the model's characters.
int toModelPos(const std::u32string& text, int doc) {
  int units = 0;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (units >= doc) return i;
    units += text[i] > 0xFFFF ? 2 : 1;
  }
  return static_cast<int>(text.size());
}

std::u32string modelChars(const QString& raw) {
  std::u32string out;
  out.reserve(raw.size());
  for (char32_t c : raw.toUcs4()) out.push_back(c == 0x2029 || c == 0x2028 || c == U'\n' ? U'\r' : c);
  return out;
}

QString docText(const std::u32string& chars) {
  QString s = QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

class TextAreaPeer : public QtControlPeer {
public:
  TextAreaPeer(fw::TextArea& m, QPlainTextEdit* edit) : QtControlPeer(m, edit), edit_(edit) {
    edit_->setTabChangesFocus(true);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    edit_->setUndoRedoEnabled(false);  // the program keeps its own undo
    edit_->viewport()->installEventFilter(this);
    QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
      if (fromUser()) edited();
    });
    QObject::connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { selectionMoved(); });
    QObject::connect(edit_, &QPlainTextEdit::selectionChanged, this, [this] { selectionMoved(); });
  }

private:
  fw::TextArea& area() const { return static_cast<fw::TextArea&>(*model_); }

  void apply(fw::Prop what) override {
    switch (what) {
      case fw::Prop::Text:
        applyText();
        break;
      case fw::Prop::Selection:
        applySelection();
        break;
      case fw::Prop::Colors:
        applyColors();
        break;
      case fw::Prop::Scroll:
        applyScroll();
        break;
      case fw::Prop::Style:
        edit_->setFrameShape(area().Border ? QFrame::StyledPanel : QFrame::NoFrame);
        break;
      default:
        break;
    }
  }
  void applyAll() override {
    edit_->setFrameShape(area().Border ? QFrame::StyledPanel : QFrame::NoFrame);
    applyText();
  }

  void applyText() {
    // An edit of the person's own comes back as the same text: keep the view as it is.
    if (modelChars(edit_->document()->toRawText()) != area().chars()) {
      edit_->setPlainText(docText(area().chars()));
      applyColors();
    }
    applySelection();
    applyScroll();
  }

  void applySelection() {
    const auto& chars = area().chars();
    QTextCursor cursor = edit_->textCursor();
    const int anchor = toDocPos(chars, area().SelStart());
    const int position = toDocPos(chars, area().SelStart() + area().SelLength());
    if (cursor.selectionStart() == anchor && cursor.selectionEnd() == position) return;
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
  }

  void applyColors() {
    const auto& chars = area().chars();
    const auto& colours = area().colors();
    QTextCursor cursor(edit_->document());
    cursor.beginEditBlock();
    int i = 0;
    const int n = static_cast<int>(std::min(chars.size(), colours.size()));
    while (i < n) {
      int j = i + 1;
      while (j < n && colours[j] == colours[i]) ++j;
      cursor.setPosition(toDocPos(chars, i));
      cursor.setPosition(toDocPos(chars, j), QTextCursor::KeepAnchor);
      QTextCharFormat format;
      format.setForeground(toQColor(colours[i]));
      cursor.mergeCharFormat(format);
      i = j;
    }
    cursor.endEditBlock();
  }

  void applyScroll() {
    QTextBlock block = edit_->document()->findBlockByNumber(area().ScrollPosition());
    if (block.isValid()) edit_->verticalScrollBar()->setValue(block.firstLineNumber());
  }

  // The person changed the text: hand the model the part that changed and the selection after it.
  void edited() {
    const std::u32string now = modelChars(edit_->document()->toRawText());
    const std::u32string& before = area().chars();
    size_t prefix = 0;
    while (prefix < now.size() && prefix < before.size() && now[prefix] == before[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < now.size() - prefix && suffix < before.size() - prefix &&
           now[now.size() - 1 - suffix] == before[before.size() - 1 - suffix])
      ++suffix;
    if (prefix == now.size() && now.size() == before.size()) return;
    const int start = static_cast<int>(prefix);
    const int removed = static_cast<int>(before.size() - prefix - suffix);
    const std::u32string inserted = now.substr(prefix, now.size() - prefix - suffix);
    const QTextCursor cursor = edit_->textCursor();
    const int selStart = toModelPos(now, cursor.selectionStart());
    const int selEnd = toModelPos(now, cursor.selectionEnd());
    fw::TextArea* m = &area();
    ++editing_;
    fw::Application::current()->boundary([&] { m->peerEdited(start, removed, inserted, selStart, selEnd - selStart); });
    --editing_;
  }

  void selectionMoved() {
    if (!fromUser() || editing_ > 0) return;
    const auto& chars = area().chars();
    // The selection is reported only once the text agrees; an edit in progress reports both.
    if (modelChars(edit_->document()->toRawText()) != chars) return;
    const QTextCursor cursor = edit_->textCursor();
    const int start = toModelPos(chars, cursor.selectionStart());
    const int end = toModelPos(chars, cursor.selectionEnd());
    if (start == area().SelStart() && end - start == area().SelLength()) return;
    area().userSelect(start, end - start);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_->viewport() && event->type() == QEvent::MouseButtonPress && fromUser()) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint at = e->position().toPoint();
      const int pos = toModelPos(area().chars(), edit_->cursorForPosition(at).position());
      const bool contextual = e->button() == Qt::RightButton ||
                              (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier));
      // The program may take the press for itself: then the caret and the selection stay.
      if (area().userMouseDown(at.x(), at.y(), pos, contextual)) return true;
    }
    if (watched == edit_ && event->type() == QEvent::Enter && fromUser()) area().userMouseEnter();
    return QtControlPeer::eventFilter(watched, event);
  }

  QPlainTextEdit* edit_;
  int editing_ = 0;
};

}  // namespace

QtControlPeer* createTextAreaPeer(fw::Control& model, QWidget* content) {
  return new TextAreaPeer(static_cast<fw::TextArea&>(model), new QPlainTextEdit(content));
}

}  // namespace desktop
