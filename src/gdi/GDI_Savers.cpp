/*
 * Records device context state on construction and puts it back on destruction, so nested savers
 * unwind in reverse order. Each keeps a pointer to the context, which must outlive it.
 */
#include "gdi/GDI_Savers.h"

namespace gdi {

Clipper_t::Clipper_t(pal::gui::Dc_t& dc, const pal::gui::Rect_t& rect) : dc_(&dc)
{
    // The clip must be read before it is changed. When there was none, the destructor passes null
    // instead of the saved region.
    hadClip_ = dc_->GetClipRegion(saved_);
    dc_->IntersectClipRect(rect);
}

Clipper_t::Clipper_t(pal::gui::Dc_t& dc, const pal::gui::Region_t& region) : dc_(&dc)
{
    hadClip_ = dc_->GetClipRegion(saved_);
    const pal::gui::Region_t copy = region;
    dc_->SelectClipRegion(&copy);
}

Clipper_t::~Clipper_t()
{
    try {
        dc_->SelectClipRegion(hadClip_ ? &saved_ : nullptr);
    } catch (...) {
    }
}

TextSettingsSaver_t::TextSettingsSaver_t(pal::gui::Dc_t& dc) : dc_(&dc), color_(dc.GetTextColor())
{
    // Setting returns the previous value, so the alignment is read by setting a passing value and
    // at once putting the old one back.
    align_ = dc_->SetTextAlign(0);
    dc_->SetTextAlign(align_);
}

TextSettingsSaver_t::~TextSettingsSaver_t()
{
    try {
        dc_->SetTextColor(color_);
        dc_->SetTextAlign(align_);
    } catch (...) {
    }
}

BkModeSaver_t::BkModeSaver_t(pal::gui::Dc_t& dc) : dc_(&dc), color_(dc.GetBkColor())
{
    mode_ = dc_->SetBkMode(pal::gui::BkMode_t::kOpaque);
    dc_->SetBkMode(mode_);
}

BkModeSaver_t::~BkModeSaver_t()
{
    try {
        dc_->SetBkColor(color_);
        dc_->SetBkMode(mode_);
    } catch (...) {
    }
}

Rop2Saver_t::Rop2Saver_t(pal::gui::Dc_t& dc, pal::gui::Rop2_t rop) : dc_(&dc), previous_(dc.SetRop2(rop)) {}

Rop2Saver_t::~Rop2Saver_t()
{
    try {
        dc_->SetRop2(previous_);
    } catch (...) {
    }
}

} // namespace gdi
