// TDB_SplashWindow.cpp - the splash window.
#include "tdb/dlg/TDB_SplashWindow.h"

#include "afx/AFX_Resources.h"
#include "gdi/GDI_Exception.h"
#include "tdb/dlg/TDB_SlideShow.h"

#include <QCursor>
#include <QWidget>

namespace tdb {

// A throw from this constructor leaves the object unfinished, so the destructor does not run and
// no slide show follows a missing bitmap.
SplashWindow_t::SplashWindow_t(std::uint16_t bitmapId, std::optional<int> monitor, const ProductDir_t* products)
    : bitmap_(afx::LoadBitmapResource(bitmapId)), monitor_(monitor), products_(products)
{
    if (bitmap_.Image().isNull()) throw gdi::RenderFailed_t(__FILE__, __LINE__);
    const pal::gui::Size_t size = GetBitmapSize();
    if (Create(nullptr, {0, 0, size.cx, size.cy}, pal::gui::kWsPopup | pal::gui::kWsVisible)) {
        if (QWidget* widget = GetWidget()) widget->setCursor(Qt::ArrowCursor);
        UpdateNow();
    }
}

SplashWindow_t::~SplashWindow_t()
{
    const std::optional<int> monitor = monitor_;
    // The splash window is taken down before the slide show starts, as DoModal would otherwise run
    // with it still open.
    Destroy();
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        if (products_) {
            SlideShow_t show(false, monitor, *products_);
            show.DoModal();
        } else {
            SlideShow_t show(false, monitor);
            show.DoModal();
        }
    } catch (...) {
        // The start-up goes on without the pictures.
    }
}

void SplashWindow_t::OnCreate()
{
    // The window is created at 0, 0 with the bitmap's size; only here does it get its place.
    // bitmap_ and monitor_ are initialised before Create is called.
    const pal::gui::Rect_t area = CentringArea(monitor_);
    MoveWindow(CentredIn(area, GetBitmapSize()), false);
    Enable(false);
}

void SplashWindow_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&) { bitmap_.Draw(dc, 0, 0); }

} // namespace tdb
