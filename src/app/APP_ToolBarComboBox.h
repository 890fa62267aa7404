#ifndef APP_TOOLBARCOMBOBOX_H
#define APP_TOOLBARCOMBOBOX_H
// APP_ToolBarComboBox.h - the drop-down lists of the view bar (map product, scale, detail): the
// down arrow opens the list (F4 does not), and Escape without Shift or Ctrl closes an open list
// and is kept from the main window, so that it never also ends a map tool or leaves a mode.

#include <QComboBox>

namespace app {

class ToolBarComboBox_t : public QComboBox {
public:
    explicit ToolBarComboBox_t(QWidget* parent = nullptr);

    // Whether a key is Escape without Shift or Ctrl (the key this list keeps to itself).
    static bool IsPlainEscape(int key, Qt::KeyboardModifiers modifiers) noexcept;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace app

#endif
