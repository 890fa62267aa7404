#ifndef MAP_POPUP_H
#define MAP_POPUP_H
// MAP_Popup.h - the popups the map window draws straight onto its picture when the cursor rests
// over features: a text popup per feature (at most three), a hint when there are more, and a
// marker at the first feature. Each popup saves the pixels it covers and puts them back when
// erased. A request popup shows one position asked for by another part of the program.

#include "map/MAP_NrstFeature.h"
#include "map/MAP_Projector.h"
#include "pal/gui/PAL_Dc.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace map {

// What the popups need of the map window they are drawn in.
class PopupHost_t {
public:
    virtual ~PopupHost_t() = default;
    virtual IntRect_t ClientRect() const = 0;
    // How far (pixels) the cursor may move from the anchor before the popups go.
    virtual unsigned KeepRadius(const NrstFeature_t&) const { return 8; }
    virtual bool ShowsHint() const { return false; }
    // A map colour resolved through the window's palette.
    virtual pal::gui::Color_t Resolve(std::uint32_t colour) const = 0;
    // The region must be painted again (after an erase).
    virtual void Invalidate(const IntRect_t&) {}
};

// The two popup fonts, made from the map font; made anew when the map font changes.
void CreatePopupFonts();
void ReleasePopupResources();
const pal::gui::Font_t& PopupFont(bool large);

// Whether the feature has something for its popup to say (a name or its extra text): an unnamed
// wood or road has not, and gets no popup, not an empty box.
bool HasPopupText(const NrstFeature_t& feature);

class AbstPopupWindow_t {
public:
    virtual ~AbstPopupWindow_t() = default;
    // Changing the rectangle of a popup whose background is saved is glo::Exception_t.
    virtual void SetRect(const IntRect_t& rect);
    virtual void Paint(pal::gui::Dc_t& dc, const PopupHost_t& host) = 0;

    // Saves the background, then paints; DrawUnsaved only paints. Erase puts the background
    // back (a popup never drawn is glo::Exception_t).
    void Draw(pal::gui::Dc_t& dc, const PopupHost_t& host);
    void DrawUnsaved(pal::gui::Dc_t& dc, const PopupHost_t& host);
    void Erase(pal::gui::Dc_t& dc, PopupHost_t& host);

    const IntRect_t& Rect() const noexcept { return rect_; }
    bool HasSavedBackground() const noexcept { return !saved_.isNull(); }

private:
    void PaintClipped(pal::gui::Dc_t& dc, const PopupHost_t& host);

    QImage saved_;
    IntRect_t rect_;
};

class PopupWindow_t : public AbstPopupWindow_t {
public:
    static constexpr std::uint32_t kFeatureBackground = 0x01000001;  // palette entry 1
    static constexpr std::uint32_t kRequestBackground = 0x00FFFFFF;

    PopupWindow_t(std::string text, IntPoint_t anchor, const PopupHost_t& host, std::uint32_t background,
                  const pal::gui::ImageList_t* images, int imageIndex, bool largeFont);
    void Paint(pal::gui::Dc_t& dc, const PopupHost_t& host) override;
    const std::string& Text() const noexcept { return text_; }

private:
    std::uint32_t background_;
    std::string text_;
    const pal::gui::ImageList_t* images_;
    int imageIndex_;
    bool largeFont_;
    int textWidth_ = 0;
    int textHeight_ = 0;
};

class PipWindow_t : public AbstPopupWindow_t {
public:
    PipWindow_t(IntPoint_t point, bool junction);
    void Paint(pal::gui::Dc_t& dc, const PopupHost_t& host) override;
    bool IsJunction() const noexcept { return junction_; }

private:
    bool junction_;
};

class IconPipWindow_t : public AbstPopupWindow_t {
public:
    IconPipWindow_t(IntPoint_t point, const pal::gui::ImageList_t& images, int imageIndex);
    void Paint(pal::gui::Dc_t& dc, const PopupHost_t& host) override;

private:
    int imageIndex_;
    const pal::gui::ImageList_t& images_;
    IntPoint_t origin_;
};

class PopupWindowList_t {
public:
    // True when the popups were erased and must be built again (another anchor or count).
    bool Update(pal::gui::Dc_t& dc, IntPoint_t cursor, const std::vector<NrstFeature_t>& features,
                const Projector_t& projector, PopupHost_t& host);
    void Show(pal::gui::Dc_t& dc, const std::vector<NrstFeature_t>& features, PopupHost_t& host);
    void AddMarker(const NrstFeature_t& first);
    void AddTextPopups(const std::vector<NrstFeature_t>& features, const PopupHost_t& host);
    void Erase(pal::gui::Dc_t& dc, PopupHost_t& host);
    void DeleteAll();
    void Redraw(pal::gui::Dc_t& dc, const PopupHost_t& host);

    // True when the cursor lies farther than the keep radius from the last anchor.
    bool CursorLeft(IntPoint_t cursor) const;

    const std::vector<std::unique_ptr<AbstPopupWindow_t>>& Popups() const noexcept { return popups_; }
    const std::string& Text() const noexcept { return text_; }
    // The screen point the shown popups are anchored at (none while none is shown).
    const std::optional<IntPoint_t>& Anchor() const noexcept { return anchor_; }
    unsigned KeepRadius() const noexcept { return keepRadius_; }

private:
    std::optional<IntPoint_t> anchor_;
    std::string text_;
    IntPoint_t lastAnchor_;
    std::size_t lastCount_ = 0;
    unsigned keepRadius_ = 8;
    std::vector<std::unique_ptr<AbstPopupWindow_t>> popups_;
};

// A popup request: one position another part of the program asks the map window to show.
struct PopupInfo_t {
    int imageIndex = 0;
    const pal::gui::ImageList_t* imageList = nullptr;
    std::string text;
    const PopupHost_t* window = nullptr;
    const Projector_t* projector = nullptr;
    geo::Position_t position;
    bool largeFont = false;

    void Clear();
    void Set(const PopupHost_t* window, const Projector_t* projector, std::string text, const geo::Position_t& position,
             bool largeFont);
    void SetWithImage(const PopupHost_t* window, const Projector_t* projector, std::string text,
                      const geo::Position_t& position, const pal::gui::ImageList_t* images, int imageIndex, bool largeFont);
    // Draws marker and text when the position lies in the visible box; true when drawn.
    bool Draw(pal::gui::Dc_t& dc) const;
};

} // namespace map

#endif
