#ifndef TDB_SPLASHWINDOW_H
#define TDB_SPLASHWINDOW_H
// TDB_SplashWindow.h - the borderless window that shows the program's splash bitmap centred on
// a screen while the program starts. Destroying it runs the slide show of the products'
// start-up pictures; nothing that goes wrong there stops the start-up.

#include "gdi/GDI_Bitmap.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <optional>

namespace tdb {

class ProductDir_t;

class SplashWindow_t : public pal::gui::Window_t {
public:
    static constexpr std::uint16_t kSplashBitmap = 111;

    // The bitmap of that id from the resource file (gdi::RenderFailed_t when it is missing),
    // centred on the screen of that index (none, or no such screen: the desktop). The slide
    // show afterwards reads the process's product directory, or the given one.
    SplashWindow_t(std::uint16_t bitmapId, std::optional<int> monitor, const ProductDir_t* products = nullptr);
    ~SplashWindow_t() override;

    pal::gui::Size_t GetBitmapSize() const noexcept { return {bitmap_.Image().width(), bitmap_.Image().height()}; }

protected:
    void OnCreate() override;
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;

private:
    gdi::Bitmap_t bitmap_;
    std::optional<int> monitor_;
    const ProductDir_t* products_;
};

} // namespace tdb

#endif
