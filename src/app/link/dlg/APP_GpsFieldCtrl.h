#ifndef APP_GPSFIELDCTRL_H
#define APP_GPSFIELDCTRL_H
// APP_GpsFieldCtrl.h - a live value field (window class "GpsFieldCtrl"): a sunken panel with an
// optional caption in small light type at the top left and the value in large bold type along
// the bottom. Setting an unchanged text does nothing; a changed one is drawn at once.

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <string>

namespace app {

class GpsFieldCtrl_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "GpsFieldCtrl";
    static constexpr std::uint32_t kDefaultAlign = pal::gui::kTaBottom | pal::gui::kTaCenter;

    GpsFieldCtrl_t();
    ~GpsFieldCtrl_t() override;

    void SetText(const std::string& text);
    void SetLabel(const std::string& label);
    const std::string& GetValueText() const noexcept { return value_; }
    const std::string& GetLabel() const noexcept { return caption_; }
    // 0 day, any other value night.
    void SetColorScheme(int scheme);
    pal::gui::Color_t GetBackground() const noexcept { return background_; }
    pal::gui::Color_t GetTextColor() const noexcept { return textColor_; }
    // Text alignment flags of the value, used from the next paint on.
    void SetValueAlign(std::uint32_t align) noexcept { align_ = align; }
    std::uint32_t GetValueAlign() const noexcept { return align_; }
    // The inactive look draws the texts grey; a change of look repaints.
    void SetActive(bool active);
    bool IsActive() const noexcept { return active_; }
    // Whether the text fits the client width in the font of a value without caption.
    bool FitsLargeValue(const std::string& text);
    static constexpr pal::gui::Color_t kInactiveText = 0x808080u;

    // The fonts for a client height: caption, value alone, value under a caption.
    struct Fonts_t {
        pal::gui::LogFont_t caption, large, value;
    };
    static Fonts_t FontsFor(std::int32_t clientHeight);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }

private:
    void Redraw();

    std::string caption_;
    std::string value_;
    pal::gui::Color_t background_ = 0xFFFFFFu;
    pal::gui::Color_t textColor_ = 0;
    std::uint32_t align_ = kDefaultAlign;
    bool active_ = true;
};

} // namespace app

#endif
