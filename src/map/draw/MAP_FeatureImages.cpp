// MAP_FeatureImages.cpp - the feature image list and its recoloured marine pictures.

#include "map/draw/MAP_FeatureImages.h"

#include "gdi/GDI_Savers.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <memory>

namespace map {

namespace {

// Supplies the pictures that map features are drawn with. A strip of square cells is loaded from
// the resources into an image list, and a 32-bit copy of it stays behind as the template for
// marine pictures, which are recoloured and appended when a point first asks for them.
// FeatureImages_t holds one such list in the size the setting asks for, and tells its listeners
// when Refresh has swapped it. The two functions at the end draw a symbol by its image number and
// report its opaque extent.
constexpr pal::gui::Color_t kFeatureImagesMask = 0xFF00FF;

QImage FeatureStripCopy(const gdi::DibSection_t& strip)
{
    // MarineImageFor reads the rows as std::uint32_t, so the copy must have 32 bits per pixel
    // whatever the strip had.
    return strip.GetBitmap().Image().convertToFormat(QImage::Format_RGB32);
}

gdi::DibSection_t& FeatureStripFromResource(std::uint32_t id)
{
    // Being thread_local, the section outlives the return, but the next call on the same thread
    // loads over it. The caller must copy what it needs at once, as the ImageList_t constructor
    // does.
    static thread_local gdi::DibSection_t loaded;
    loaded.LoadResource(id);
    return loaded;
}

// The map symbols (the feature pictures with pictograms for points of interest and towns) when
// the language file has them, else its plain feature pictures.
std::uint32_t FeatureStripId(bool large)
{
    // A lookup that throws counts as symbols not found, so the choice falls through to the plain
    // strips below.
    const std::uint32_t symbols = large ? kMapSymbolsLarge : kMapSymbolsSmall;
    try {
        if (win::GetResourceModule().GetFile().Find(pal::ResourceKind_t::kBitmap, symbols)) return symbols;
    } catch (const std::exception&) {
    }
    return large ? 4402u : 4401u;
}

} // namespace

// strip_ is declared before stripImages_ and so is ready when its width is divided: a strip 384
// pixels wide in size 24 has 16 templates. A size of zero or less gives none, which avoids the
// division.
ImageList_t::ImageList_t(const gdi::DibSection_t& strip, std::int32_t size)
    : gdi::ImageList_t(strip, size, size, 8, kFeatureImagesMask), strip_(FeatureStripCopy(strip)), size_(size),
      stripImages_(size > 0 ? strip_.width() / size : 0)
{
}

ImageList_t::ImageList_t(std::uint32_t resourceId, std::int32_t size)
    : ImageList_t(FeatureStripFromResource(resourceId), size)
{
}

std::optional<int> ImageList_t::MarineImageFor(const PointSymbolInput_t& point)
{
    const auto recolour = MarineRecolourFor(point);
    if (!recolour) return std::nullopt;
    // Each map has its own cache, so equal keys from the two recolourings cannot return each
    // other's picture.
    auto& known = recolour->map == MarineRecolour_t::kMapA ? mapA_ : mapB_;
    const std::uint64_t key = recolour->Key();
    if (const auto it = known.find(key); it != known.end()) return it->second;
    // A template beyond the strip: the table's own picture is drawn instead.
    if (recolour->templateImage < 0 || recolour->templateImage >= stripImages_ || strip_.height() < size_)
        return std::nullopt;

    QImage picture(size_, size_, QImage::Format_RGB32);
    static_assert(sizeof(QRgb) == sizeof(std::uint32_t));
    std::vector<std::uint32_t> pixels(std::size_t(size_) * size_);
    // Gathers the top size_ rows of the whole strip into one packed buffer. The template is then
    // picked by its left column: image 3 in size 16 starts at column 48.
    std::vector<std::uint32_t> source(std::size_t(strip_.width()) * size_);
    for (int y = 0; y < size_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(strip_.constScanLine(y));
        std::copy(row, row + strip_.width(), source.begin() + std::ptrdiff_t(y) * strip_.width());
    }
    RecolourMarineImage(source.data(), strip_.width(), size_, recolour->templateImage * size_, size_, size_,
                        *recolour, pixels.data());
    pal::gui::Bitmap_t mask = pal::gui::Bitmap_t(size_, size_);
    for (int y = 0; y < size_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < size_; ++x) {
            const std::uint32_t p = pixels[std::size_t(y) * size_ + x];
            row[x] = 0xFF000000u | p;
            // Transparency is judged on the recoloured pixel. The mask is white where the picture
            // is transparent and black where it is opaque.
            const bool transparent = MarineColourOf(p) == kMarineMagenta;
            mask.SetPixel(x, y, transparent ? 0xFFFFFF : 0);
        }
    }
    // Map A pictures take the template's measures, map B ones are measured on the new picture.
    pal::gui::Point_t corner;
    pal::gui::Size_t opaque;
    if (recolour->map == MarineRecolour_t::kMapA) {
        corner = GetCornerOffset(recolour->templateImage);
        opaque = GetOpaqueSize(recolour->templateImage);
    } else {
        gdi::DibSection_t section;
        section.LoadImage(picture);
        corner = MeasureCornerOffset(section, 0, size_, size_, gdi::PixelOf(kFeatureImagesMask));
        opaque = MeasureOpaqueSize(section, 0, size_, size_, gdi::PixelOf(kFeatureImagesMask));
    }
    // Only an added picture is remembered and given measures. After a failed add nothing is
    // cached, so the next request for the same key tries again.
    const std::int32_t index = AddBitmap(pal::gui::Bitmap_t(picture), mask);
    if (index < 0) return std::nullopt;
    known.emplace(key, index);
    AppendMeasures(corner, opaque);
    return index;
}

ImageList_t& GetFeatureImages(bool large)
{
    static std::unique_ptr<ImageList_t> small, big;
    auto& slot = large ? big : small;
    // The slot is filled only after construction succeeded, so a throw leaves it empty for the
    // next call to retry.
    if (!slot) slot = std::make_unique<ImageList_t>(FeatureStripId(large), large ? 24 : 16);
    return *slot;
}

FeatureImages_t::FeatureImages_t(Setting_t large, Builder_t build) : large_(std::move(large)), build_(std::move(build)) {}

bool FeatureImages_t::Rebuild()
{
    const std::int32_t wanted = large_ && large_() ? 2 : 1;
    if (wanted == size_) return false;
    // The new list is built before any member changes. Assigning it destroys the old one, so a
    // pointer obtained earlier from Images() must not be used after a rebuild.
    std::unique_ptr<ImageList_t> images = build_(wanted);
    glo::Assert(images != nullptr, __FILE__, __LINE__);
    images_ = std::move(images);
    size_ = wanted;
    failed_ = false;
    return true;
}

void FeatureImages_t::Refresh()
{
    if (!Rebuild()) return;
    // A copy: a listener may leave the list while it is told.
    const std::vector<ImageListener_t*> listeners = listeners_;
    // The lookup in the live list skips a listener that an earlier one removed during this round.
    // One added meanwhile is not in the copy and waits for the next change.
    for (ImageListener_t* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) listener->ImageListChanged();
}

ImageList_t* FeatureImages_t::Images() noexcept
{
    // failed_ keeps repeated calls from repeating a failed build. A list that exists is returned
    // as it is, even if the setting has changed since; only Rebuild compares sizes.
    if (!images_ && !failed_) {
        try {
            Rebuild();
        } catch (const std::exception&) {
            failed_ = true;
        }
    }
    return images_ && images_->GetImageCount() > 0 ? images_.get() : nullptr;
}

void FeatureImages_t::AddListener(ImageListener_t* listener)
{
    glo::Assert(listener != nullptr, __FILE__, __LINE__);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void FeatureImages_t::RemoveListener(ImageListener_t* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

FeatureImages_t& GetFeatureImages()
{
    // Never destroyed: windows that leave at exit remove themselves from it.
    static FeatureImages_t* const holder = new FeatureImages_t(
        [] {
            // Asked anew at each rebuild, so a registry that appears later is taken into account
            // then.
            const Registry_t* settings = GetRegistry();
            return settings != nullptr && settings->displayLargeImages.Get();
        },
        [](std::int32_t size) { return std::make_unique<ImageList_t>(FeatureStripId(size == 2), size == 2 ? 24 : 16); });
    return *holder;
}

void DrawPointSymbol(pal::gui::Dc_t& dc, const PointSymbol_t& symbol, const pal::gui::ImageList_t& images)
{
    const pal::gui::BkMode_t old = dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    images.Draw(dc, symbol.image, {symbol.x, symbol.y});
    dc.SetBkMode(old);
}

std::pair<int, int> OpaqueColumns(const PointSymbol_t& symbol, gdi::ImageList_t& images)
{
    // An image number outside the list yields a zero extent and never reaches GetOpaqueSize.
    if (symbol.image < 0 || symbol.image >= images.GetImageCount()) return {0, 0};
    const pal::gui::Size_t s = images.GetOpaqueSize(symbol.image);
    return {s.cx, s.cy};
}

} // namespace map
