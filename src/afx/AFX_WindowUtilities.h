#ifndef AFX_WINDOWUTILITIES_H
#define AFX_WINDOWUTILITIES_H
// AFX_WindowUtilities.h - small window classes: the visual-theme test, the wheel-scrolling
// window base, and the dialog that shows a text file.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

#include <cstdint>
#include <string>

namespace afx {

// Visual themes of the desktop: the toolkit draws its classic look everywhere here.
class XpTheme_t {
public:
    static bool IsAvailable() noexcept { return false; }
    static bool IsActive() noexcept { return false; }
};

// The base of windows that scroll with the mouse wheel. Shift or Ctrl held: not handled.
class WheelSupportWindow_t : public pal::gui::Window_t {
public:
    virtual std::int32_t GetLineWidth() const { return 0; }
    virtual std::int32_t GetLineHeight() const { return 0; }
    virtual std::int32_t GetPageWidth() const { return 0; }
    virtual std::int32_t GetPageHeight() const { return 0; }
    // True when something scrolled.
    virtual bool ScrollBy(std::int32_t dx, std::int32_t dy, pal::gui::Point_t point) = 0;

    // The lines one notch scrolls (-1: a page), read once per process.
    static std::int32_t GetWheelScrollLines();
    static void SetWheelScrollLinesForTest(std::int32_t lines);
    // The scroll amounts of one wheel message for the window's bars.
    static void ComputeScroll(std::int32_t delta, std::int32_t lines, bool vertical, bool horizontal,
                              std::int32_t lineWidth, std::int32_t lineHeight, std::int32_t pageWidth,
                              std::int32_t pageHeight, std::int32_t& dx, std::int32_t& dy);

protected:
    bool OnMouseWheel(const pal::gui::WheelInput_t& wheel) override;
};

// A dialog (template 4137) with a read-only edit (4113) that shows the lines of a text file
// joined with "\r\n"; a file that cannot be opened shows the file error's message instead.
class TextWindow_t : public pal::gui::Dialog_t {
public:
    TextWindow_t(std::string path, pal::gui::Window_t* parent = nullptr);
    // The text shown for a path.
    static std::string LoadText(const std::string& path);

protected:
    bool OnInitDialog() override;

private:
    std::string path_;
    pal::gui::Edit_t edit_;
};

} // namespace afx

#endif
