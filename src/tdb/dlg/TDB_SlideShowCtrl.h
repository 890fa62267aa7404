#ifndef TDB_SLIDESHOWCTRL_H
#define TDB_SLIDESHOWCTRL_H
// TDB_SlideShowCtrl.h - the control of the slide show (window class "SLIDE_SHOW_WND"): a list of
// pictures, each "path" or "path;milliseconds", and the current one, loaded from its file and
// drawn at every paint.

#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tdb {

// What is known of the picture drawn last.
struct PictureInfo_t {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerRow = 0;
    std::int32_t planes = 0;
    std::int32_t bitsPerPixel = 0;
};

class SlideShowCtrl_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "SLIDE_SHOW_WND";
    static constexpr std::uint32_t kDefaultDisplayTime = 2000;

    SlideShowCtrl_t();
    ~SlideShowCtrl_t() override;

    // Replaces the list; its first entry becomes current.
    void SetPictures(std::vector<std::string> pictures);
    const std::vector<std::string>& GetPictures() const noexcept { return pictures_; }
    // Moves to the next picture: false (staying on the last) when there is none.
    bool Advance();
    // The current picture's time in milliseconds and path; assertions when the list is empty.
    std::uint32_t GetDisplayTime() const;
    std::string GetPicturePath() const;
    std::size_t GetPosition() const noexcept { return position_; }

    // Loads the current picture and records its description; gdi::RenderFailed_t when the file
    // cannot be read as a picture.
    QImage LoadCurrent();
    const PictureInfo_t& GetPictureInfo() const noexcept { return info_; }

    // The path and time parts of an entry (the time is what follows the last ";"; text there
    // that is not a whole number gives the default).
    static std::string PathOf(const std::string& entry);
    static std::uint32_t DisplayTimeOf(const std::string& entry);

    // Called for a left button press on the control.
    void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;

private:
    std::vector<std::string> pictures_;
    std::size_t position_ = 0;
    PictureInfo_t info_;
    std::function<void()> onClick_;
};

} // namespace tdb

#endif
