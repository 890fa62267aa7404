#ifndef TDB_SLIDESHOW_H
#define TDB_SLIDESHOW_H
// TDB_SlideShow.h - the installed products' start-up or about pictures shown one after the
// other (template 10514), each for its display time; in about mode a click ends the show.
// Pictures whose files do not exist are left out; without pictures the dialog ends at once.

#include "pal/gui/PAL_Dialog.h"
#include "tdb/dlg/TDB_SlideShowCtrl.h"

#include <optional>
#include <string>
#include <vector>

namespace tdb {

class ProductDir_t;

// Every product's start-up (or about) picture entries in catalogue order whose files exist.
std::vector<std::string> CollectPictures(const ProductDir_t& products, bool about);

class SlideShow_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kControl = 10507 };
    static constexpr std::uint32_t kTimerId = 1;

    // monitor: the index of the screen to centre on (none: the desktop).
    SlideShow_t(bool about, std::optional<int> monitor);
    SlideShow_t(bool about, std::optional<int> monitor, const ProductDir_t& products, pal::gui::Window_t* parent = nullptr);
    ~SlideShow_t() override;

    bool HasPictures() const noexcept { return hasPictures_; }
    bool IsAbout() const noexcept { return about_; }
    SlideShowCtrl_t& GetControl() noexcept { return control_; }
    std::uint32_t GetRunningTimer() const noexcept { return timerId_; }

protected:
    bool OnInitDialog() override;
    void OnTimer(std::uint32_t timerId) override;
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;

private:
    void Layout();
    void StartTimer();
    void Click();

    SlideShowCtrl_t control_;
    std::uint32_t timerId_ = 0;
    bool about_;
    bool hasPictures_;
    std::optional<int> monitor_;
};

// The rectangle to centre a window on: the work area of the screen of that index, or the whole
// desktop when there is none or no such screen.
pal::gui::Rect_t CentringArea(std::optional<int> monitor);
pal::gui::Rect_t CentredIn(const pal::gui::Rect_t& area, pal::gui::Size_t size);

} // namespace tdb

#endif
