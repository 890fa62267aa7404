// APP_InplaceEdit.cpp - the in-place edit of a list box item.

#include "app/link/dlg/APP_InplaceEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace app {

InplaceEdit_t::InplaceEdit_t(pal::gui::ListBox_t& owner, std::int32_t index) : owner_(&owner), index_(index) {}

InplaceEdit_t* InplaceEdit_t::Begin(pal::gui::ListBox_t& owner, std::int32_t index)
{
    QListWidget* list = owner.List();
    if (!list || index < 0 || index >= owner.GetCount()) return nullptr;
    auto* self = new InplaceEdit_t(owner, index);
    QListWidgetItem* item = list->item(index);
    self->edit_ = new QLineEdit(list->viewport());
    self->edit_->setObjectName("palInplaceEdit");
    self->edit_->setGeometry(list->visualItemRect(item).adjusted(-1, -1, 1, 1));
    self->edit_->setFont(list->font());
    self->edit_->setText(item->text());
    self->edit_->installEventFilter(self);
    self->edit_->show();
    self->edit_->setFocus();
    self->edit_->grabMouse();
    return self;
}

void InplaceEdit_t::End(bool commit)
{
    if (done_) return;
    done_ = true;
    edit_->releaseMouse();
    edit_->removeEventFilter(this);
    QListWidget* list = owner_->List();
    if (commit && list && index_ < list->count()) {
        delete list->takeItem(index_);
        list->insertItem(index_, edit_->text());
        list->setCurrentRow(index_);
    }
    edit_->hide();
    edit_->deleteLater();
    deleteLater();
}

bool InplaceEdit_t::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ || done_) return false;
    switch (event->type()) {
    case QEvent::FocusOut: End(true); return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !edit_->rect().contains(mouse->position().toPoint())) {
            End(true);
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            End(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            End(false);
            return true;
        }
        return false;
    }
    default: return false;
    }
}

} // namespace app
