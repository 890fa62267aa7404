#ifndef MAP_FEATUREIMAGES_H
#define MAP_FEATUREIMAGES_H
// MAP_FeatureImages.h - the feature image list: point pictures by image number from a bitmap
// strip (magenta transparent), grown on first use by marine pictures recoloured in the colours
// of the feature, and the drawing of point symbols.

#include "gdi/GDI_ImageList.h"
#include "map/MAP_MarineIcon.h"
#include "map/MAP_PointSymbol.h"

#include <QImage>

#include <map>
#include <optional>
#include <utility>

namespace map {

class ImageList_t : public gdi::ImageList_t {
public:
    // From the strip of the resource file (4401 small, 4402 large pictures).
    ImageList_t(std::uint32_t resourceId, std::int32_t size);
    // From a strip the caller has built (tests).
    ImageList_t(const gdi::DibSection_t& strip, std::int32_t size);

    // The recoloured marine picture of the point, added on first request; empty for points that
    // are not recoloured, or whose template lies beyond the strip.
    std::optional<int> MarineImageFor(const PointSymbolInput_t& point);
    MarineImageSource_t MarineSource()
    {
        return [this](const PointSymbolInput_t& p) { return MarineImageFor(p); };
    }
    std::int32_t ImageSize() const noexcept { return size_; }
    std::size_t RecolouredCount() const noexcept { return mapA_.size() + mapB_.size(); }

private:
    QImage strip_;  // the template pictures, 32 bits
    std::int32_t size_;
    std::int32_t stripImages_;
    std::map<std::uint64_t, int> mapA_;
    std::map<std::uint64_t, int> mapB_;
};

// The bitmap resources of the map symbols: the feature pictures with a pictogram for each
// point-of-interest category and for towns, in 16 and 24 pixels.
constexpr std::uint32_t kMapSymbolsSmall = 63500, kMapSymbolsLarge = 63501;

// The process-wide feature images (small or large pictures), made on first use from the
// language file's strips (the map symbols when it has them).
ImageList_t& GetFeatureImages(bool large);

// Draws the symbol's picture with a transparent background.
void DrawPointSymbol(pal::gui::Dc_t& dc, const PointSymbol_t& symbol, const pal::gui::ImageList_t& images);
// The opaque width and height of the symbol's picture.
std::pair<int, int> OpaqueColumns(const PointSymbol_t& symbol, gdi::ImageList_t& images);

} // namespace map

#endif
