#ifndef APP_GUIDETESTSHEET_H
#define APP_GUIDETESTSHEET_H
// A page of the guidance displays in a sheet of its own, as a dialog hosts it: fn runs while the
// sheet is open, then OK closes it; and the text of a printout.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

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

// The text of a PDF file as pdftotext (poppler-utils) reads it, in its layout.
inline std::string PdfText(const std::string& pdf)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    return text;
}

} // namespace guidetest

#endif
