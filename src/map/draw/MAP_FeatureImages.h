#ifndef MAP_FEATUREIMAGES_H
#define MAP_FEATUREIMAGES_H
// MAP_FeatureImages.h - the feature image list: point pictures by image number from a bitmap
// strip (magenta transparent), grown on first use by marine pictures recoloured in the colours
// of the feature, and the drawing of point symbols.

#include "gdi/GDI_ImageList.h"
#include "map/MAP_MarineIcon.h"
#include "map/MAP_PointSymbol.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// The feature images of one size (small or large pictures), made on first use from the
// language file's strips (the map symbols when it has them) and kept for the process.
ImageList_t& GetFeatureImages(bool large);

// Told when the feature images were made anew in another size.
class ImageListener_t {
public:
    virtual ~ImageListener_t() = default;
    virtual void ImageListChanged() = 0;
};

// The holder of the feature images the map display draws with: one list, in the size the
// large-images setting asks for (1 small, 2 large; 0 before the first build), and the listeners
// told when a change of the setting brought another size.
class FeatureImages_t {
public:
    using Setting_t = std::function<bool()>;  // true for the large pictures
    using Builder_t = std::function<std::unique_ptr<ImageList_t>(std::int32_t size)>;

    FeatureImages_t(Setting_t large, Builder_t build);

    // Makes the list in the size the setting asks for when that differs from the current one;
    // true when a new list replaced the old one. A build that throws leaves the old list.
    bool Rebuild();
    // Rebuild, and when it rebuilt, tells every listener in the order they were added.
    void Refresh();

    // The current list, made on first use; null when it cannot be made (or has no pictures), in
    // which case it is tried again by the next Refresh only.
    ImageList_t* Images() noexcept;
    std::int32_t GetSize() const noexcept { return size_; }

    // A listener is added once; one not added is ignored on removal.
    void AddListener(ImageListener_t* listener);
    void RemoveListener(ImageListener_t* listener);

private:
    Setting_t large_;
    Builder_t build_;
    std::int32_t size_ = 0;
    bool failed_ = false;
    std::unique_ptr<ImageList_t> images_;
    std::vector<ImageListener_t*> listeners_;
};

// The process-wide holder, over the map display's "DisplayLargeImages" setting (small pictures
// while there are no settings).
FeatureImages_t& GetFeatureImages();

// Draws the symbol's picture with a transparent background.
void DrawPointSymbol(pal::gui::Dc_t& dc, const PointSymbol_t& symbol, const pal::gui::ImageList_t& images);
// The opaque width and height of the symbol's picture.
std::pair<int, int> OpaqueColumns(const PointSymbol_t& symbol, gdi::ImageList_t& images);

} // namespace map

#endif
