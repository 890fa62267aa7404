#ifndef GDI_SAVERS_H
#define GDI_SAVERS_H
// GDI_Savers.h - scope savers of a device context's clip region, text settings, background
// and raster operation; each sets back in its destructor what was in force when it began.

#include "glo/GLO_NonCopyable.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>

namespace gdi {

class Clipper_t : public glo::NonCopyable_t {
public:
    // Saves the clip, then intersects it with the rectangle.
    Clipper_t(pal::gui::Dc_t& dc, const pal::gui::Rect_t& rect);
    // Saves the clip, then replaces it by the region.
    Clipper_t(pal::gui::Dc_t& dc, const pal::gui::Region_t& region);
    ~Clipper_t();

private:
    pal::gui::Dc_t* dc_;
    pal::gui::Region_t saved_;
    bool hadClip_;
};

class TextSettingsSaver_t : public glo::NonCopyable_t {
public:
    explicit TextSettingsSaver_t(pal::gui::Dc_t& dc);
    ~TextSettingsSaver_t();

private:
    pal::gui::Dc_t* dc_;
    pal::gui::Color_t color_;
    std::uint32_t align_;
};

class BkModeSaver_t : public glo::NonCopyable_t {
public:
    explicit BkModeSaver_t(pal::gui::Dc_t& dc);
    ~BkModeSaver_t();

private:
    pal::gui::Dc_t* dc_;
    pal::gui::Color_t color_;
    pal::gui::BkMode_t mode_;
};

// Sets the raster operation and keeps the one it replaced.
class Rop2Saver_t : public glo::NonCopyable_t {
public:
    Rop2Saver_t(pal::gui::Dc_t& dc, pal::gui::Rop2_t rop);
    ~Rop2Saver_t();

private:
    pal::gui::Dc_t* dc_;
    pal::gui::Rop2_t previous_;
};

} // namespace gdi

#endif
