// The controls that offer a choice: pop-up menu, radio button, check box, and the bevel button with
// its menu. None takes the focus by a click.
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>

#include "desktop/QtControlPeer.h"
#include "desktop/QtGraphics.h"
#include "platform/Controls.h"

namespace desktop {

namespace {

class PopupMenuPeer : public QtControlPeer {
public:
  PopupMenuPeer(fw::PopupMenu& m, QComboBox* box) : QtControlPeer(m, box), box_(box) {
    // Tab reaches the box only when the model accepts focus; otherwise the combo box keeps the
    // focus policy it was built with.
    if (m.AcceptFocus) box_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(box_, &QComboBox::activated, this, [this](int row) {
      if (!fromUser()) return;
      popup().userSelect(row);
      // A refused choice (a disabled pop-up) puts the shown row back.
      if (model_ && box_->currentIndex() != popup().ListIndex()) {
        // Changes the peer makes to the box itself are made under this guard.
        Updating guard(*this);
        box_->setCurrentIndex(popup().ListIndex());
      }
    });
  }

private:
  fw::PopupMenu& popup() const { return static_cast<fw::PopupMenu&>(*model_); }
  void apply(fw::Prop what) override {
    // Rows only ever come one at a time at the end, or all go: a long font list is no rebuild per row.
    if (what == fw::Prop::Rows && box_->count() + 1 == popup().ListCount()) {
      box_->addItem(QString::fromStdString(popup().rows().back()));
      box_->setCurrentIndex(popup().ListIndex());
    } else if (what == fw::Prop::Rows) {
      applyAll();
    }
    // A selection change alone moves the current row and does not touch the rows.
    if (what == fw::Prop::Selection) box_->setCurrentIndex(popup().ListIndex());
  }
  void applyAll() override {
    box_->clear();
    for (const auto& row : popup().rows()) box_->addItem(QString::fromStdString(row));
    box_->setCurrentIndex(popup().ListIndex());
  }
  QComboBox* box_;
};

// The window's radio buttons are one group in the model, so Qt's own grouping is off.
class RadioButtonPeer : public QtControlPeer {
public:
  RadioButtonPeer(fw::RadioButton& m, QRadioButton* button) : QtControlPeer(m, button), button_(button) {
    // Qt's grouping is off, so a click can leave a checked button unchecked; resync then sets it
    // back from the model's Value.
    button_->setAutoExclusive(false);
    button_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button_, &QRadioButton::clicked, this, [this] {
      if (!fromUser()) return;
      static_cast<fw::RadioButton*>(model_)->userClick();
      resync();
    });
  }

private:
  void resync() {
    // The click handler may have cleared the model.
    if (!model_) return;
    Updating guard(*this);
    button_->setChecked(static_cast<fw::RadioButton*>(model_)->Value());
  }
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Caption || what == fw::Prop::Value) applyAll();
  }
  void applyAll() override {
    auto& m = static_cast<fw::RadioButton&>(*model_);
    button_->setText(captionText(m.Caption()));
    button_->setChecked(m.Value());
  }
  int wholeTextWidth() const override { return wholeCaptionWidth(button_, button_->text()); }
  QRadioButton* button_;
};

class CheckBoxPeer : public QtControlPeer {
public:
  CheckBoxPeer(fw::CheckBox& m, QCheckBox* box) : QtControlPeer(m, box), box_(box) {
    box_->setFocusPolicy(Qt::TabFocus);
    QObject::connect(box_, &QCheckBox::clicked, this, [this] {
      if (!fromUser()) return;
      static_cast<fw::CheckBox*>(model_)->userClick();
      // userClick may leave the peer without its model, so nothing is synced back then.
      if (!model_) return;
      Updating guard(*this);
      box_->setChecked(static_cast<fw::CheckBox*>(model_)->Value());
    });
  }

private:
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Caption || what == fw::Prop::Value) applyAll();
  }
  void applyAll() override {
    auto& m = static_cast<fw::CheckBox&>(*model_);
    box_->setText(captionText(m.Caption()));
    box_->setChecked(m.Value());
  }
  int wholeTextWidth() const override { return wholeCaptionWidth(box_, box_->text()); }
  QCheckBox* box_;
};

// A picture button that pops its rows up as a menu; choosing a row sets MenuValue, then Action.
class BevelButtonPeer : public QtControlPeer {
public:
  BevelButtonPeer(fw::BevelButton& m, QToolButton* button) : QtControlPeer(m, button), button_(button) {
    menu_ = new QMenu(button_);
    button_->setMenu(menu_);
    // The whole button opens the menu at once, and the button itself has no action of its own.
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
      if (fromUser()) static_cast<fw::BevelButton*>(model_)->userChooseRow(action->data().toInt());
    });
  }

private:
  void apply(fw::Prop what) override {
    if (what == fw::Prop::Rows || what == fw::Prop::Picture) applyAll();
  }
  void applyAll() override {
    auto& m = static_cast<fw::BevelButton&>(*model_);
    menu_->clear();
    // Each action carries its row index, which the triggered handler hands to userChooseRow.
    for (int i = 0; i < m.ListCount(); ++i) menu_->addAction(QString::fromStdString(m.List(i)))->setData(i);
    if (m.Icon) {
      const QImage image = toQImage(*m.Icon);
      button_->setIcon(QIcon(QPixmap::fromImage(image)));
      // The icon is shown at the picture's own size rather than the button's default icon size.
      button_->setIconSize(image.size());
    } else {
      button_->setIcon(QIcon());
    }
  }
  QToolButton* button_;
  QMenu* menu_;
};

}  // namespace

// Tries the four model classes in turn and makes the matching Qt widget as a child of content. For
// any other control it returns null and makes no widget.
QtControlPeer* createChoicePeer(fw::Control& model, QWidget* content) {
  if (auto* m = dynamic_cast<fw::PopupMenu*>(&model)) return new PopupMenuPeer(*m, new QComboBox(content));
  if (auto* m = dynamic_cast<fw::RadioButton*>(&model)) return new RadioButtonPeer(*m, new QRadioButton(content));
  if (auto* m = dynamic_cast<fw::CheckBox*>(&model)) return new CheckBoxPeer(*m, new QCheckBox(content));
  if (auto* m = dynamic_cast<fw::BevelButton*>(&model)) return new BevelButtonPeer(*m, new QToolButton(content));
  return nullptr;
}

}  // namespace desktop
