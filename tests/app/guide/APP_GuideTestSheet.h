#ifndef APP_GUIDETESTSHEET_H
#define APP_GUIDETESTSHEET_H
// A page of the guidance displays in a sheet of its own, as a dialog hosts it: fn runs while the
// sheet is open, then OK closes it.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <QTimer>

#include <functional>

namespace guidetest {

inline void RunPage(pal::gui::PropertyPage_t& page, const std::function<void()>& fn)
{
    pal::gui::PropertySheet_t sheet("Route");
    sheet.AddPage(page);
    QTimer::singleShot(0, [&] {
        fn();
        dynamic_cast<pal::gui::Button_t&>(*sheet.GetDlgItem(pal::gui::kIdOk)).Click();
    });
    sheet.DoModal();
}

} // namespace guidetest

#endif
