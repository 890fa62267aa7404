#ifndef APP_INPLACEEDIT_H
#define APP_INPLACEEDIT_H
// APP_InplaceEdit.h - a small edit box over one item of a list box that edits its text in place:
// Enter, Tab, a click elsewhere or the loss of the focus keep the new text, Escape drops it.
// The edit box goes when the edit ends.

#include "pal/gui/PAL_Controls.h"

#include <QObject>

#include <cstdint>

class QLineEdit;

namespace app {

class InplaceEdit_t : public QObject {
public:
    // Starts editing item index of the list box; null (nothing shown) when there is no such item.
    // The edit object deletes itself when the edit ends.
    static InplaceEdit_t* Begin(pal::gui::ListBox_t& owner, std::int32_t index);
    // Ends the edit once; with commit the item's text becomes the edit text and it is selected.
    void End(bool commit);
    QLineEdit* Edit() const noexcept { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InplaceEdit_t(pal::gui::ListBox_t& owner, std::int32_t index);

    pal::gui::ListBox_t* owner_;
    std::int32_t index_;
    QLineEdit* edit_ = nullptr;
    bool done_ = false;
};

} // namespace app

#endif
