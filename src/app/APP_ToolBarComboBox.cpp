// APP_ToolBarComboBox.cpp - the view bar's lists and their keys.

#include "APP_ToolBarComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace app {

ToolBarComboBox_t::ToolBarComboBox_t(QWidget* parent) : QComboBox(parent) {}

bool ToolBarComboBox_t::IsPlainEscape(int key, Qt::KeyboardModifiers modifiers) noexcept
{
    return key == Qt::Key_Escape && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
}

bool ToolBarComboBox_t::event(QEvent* event)
{
    // A shortcut of the main window on Escape would take the key before the list sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsPlainEscape(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void ToolBarComboBox_t::keyPressEvent(QKeyEvent* event)
{
    if (IsPlainEscape(event->key(), event->modifiers())) {
        if (view() && view()->isVisible()) hidePopup();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        showPopup();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F4) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace app
