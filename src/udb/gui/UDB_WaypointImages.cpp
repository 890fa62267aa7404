/*
 * Builds the image list of waypoint symbols and keeps one current set for the process. A set
 * starts from a built-in strip; bitmap files from a custom folder are then checked, fitted to the
 * cell size, masked and entered in the symbol table under the image index they received. The
 * holder builds a new set when the large-images setting asks for the other size, and tells its
 * listeners. The functions at the end translate between symbols and image indexes through the
 * current set, or through a default table while there is none.
 */
#include "udb/gui/UDB_WaypointImages.h"

#include "gdi/GDI_Exception.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"

#include <dirent.h>
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace udb {

namespace {

constexpr std::uint32_t kUdbAppFolderString = 10100;
constexpr std::uint32_t kUdbCustomFolderString = 7609;
constexpr std::int32_t kUdbSeedCopies = 8;

std::int32_t UdbSideOfSize(std::int32_t size) { return size == 2 ? 24 : 16; }

std::string UdbReadSymbolFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw glo::FileError_t(__FILE__, __LINE__, path);
    std::string bytes;
    char buffer[4096];
    // The last, short read fails but still leaves bytes in the buffer, hence the gcount test: a
    // 5000-byte file comes in as 4096 and then 904.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Stopping just past the limit bounds the memory a huge file can take while still leaving
        // the result too long.
        if (bytes.size() > kMaxSymbolBitmapBytes) break;  // refused by the check below
    }
    return bytes;
}

} // namespace

// Size 2 picks the large strip with 24-pixel cells, any other value the small one with 16. The
// base is built first, so the strip's images are in the list before custom ones are added.
WaypointImages_t::WaypointImages_t(std::int32_t size, const std::string& folder)
    : gdi::ImageList_t(size == 2 ? kLargeSymbolStrip : kSmallSymbolStrip, UdbSideOfSize(size), UdbSideOfSize(size), 0,
                       kSymbolMaskColour)
{
    LoadCustomSymbols(folder, UdbSideOfSize(size));
}

WaypointImages_t::WaypointImages_t(const gdi::DibSection_t& strip, std::int32_t side, const std::string& folder)
    : gdi::ImageList_t(strip, side, side, 0, kSymbolMaskColour)
{
    LoadCustomSymbols(folder, side);
}

void WaypointImages_t::LoadCustomSymbols(const std::string& folder, std::int32_t side)
{
    if (folder.empty()) return;
    // The result is not needed: false covers both an existing folder and one that could not be
    // made, and opendir tells them apart. A folder made just now already holds its seed files, so
    // they load in this same pass.
    EnsureCustomSymbolFolder(folder);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        // Having no folder is a normal state and means no custom symbols; other errors are
        // reported.
        if (errno == ENOENT || errno == ENOTDIR) return;
        throw glo::FileError_t(__FILE__, __LINE__, folder);
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first because the pointer arithmetic would otherwise start before
        // the name.
        if (name.size() < 4 || ::strcasecmp(name.c_str() + name.size() - 4, ".bmp") != 0) continue;
        const auto n = ParseCustomSymbolName(name);
        // If two names give the same number, the first one readdir returns wins, and that order is
        // not defined.
        if (!n.IsSet() || symbols_.Holds(kFirstCustomSymbol + n.Get())) continue;
        try {
            gdi::DibSection_t cell;
            PrepareCustomSymbolBitmap(prefix + name, side, cell);
            pal::gui::Bitmap_t mask(side, side);
            for (std::int32_t y = 0; y < side; ++y) {
                for (std::int32_t x = 0; x < side; ++x) {
                    // White in the mask marks the transparent pixels, those that have the mask
                    // colour in the finished cell.
                    if (gdi::PixelIs(cell.GetPixel(x, y), kSymbolMaskColour)) mask.SetPixel(x, y, pal::gui::Rgb(255, 255, 255));
                }
            }
            const std::int32_t index = AddBitmap(cell.GetBitmap(), mask);
            // Without an index there is nothing to register, so neither the table nor the measures
            // are touched.
            if (index < 0) continue;
            glo::Assert(kFirstCustomSymbol + n.Get() <= kLastCustomSymbol, "UDB_WaypointImages", __LINE__);
            symbols_.Add(kFirstCustomSymbol + n.Get(), index);
            const std::uint32_t key = gdi::PixelOf(kSymbolMaskColour);
            AppendMeasures(MeasureCornerOffset(cell, 0, side, side, key), MeasureOpaqueSize(cell, 0, side, side, key));
        } catch (const glo::Exception_t&) {
            // An unreadable or unconvertible file is left out; the others still load.
        }
    }
    ::closedir(dir);
}

// Turns near misses of the mask colour into the exact value, so that the later comparison finds
// them as transparent. Red 224, green 2, blue 160 is changed, while blue 157 is left alone. The
// top byte of the pixel is kept.
void WaypointImages_t::SnapMaskColour(gdi::DibSection_t& section)
{
    std::uint32_t* pixels = section.GetPixels();
    if (pixels == nullptr) return;
    // Widened before multiplying, so the product is not limited to 32 bits.
    const std::uint64_t count = static_cast<std::uint64_t>(section.GetWidth()) * section.GetHeight();
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t blue = p & 0xFFu, green = (p >> 8) & 0xFFu, red = (p >> 16) & 0xFFu;
        if (red >= 224 && green <= 2 && blue >= 158) pixels[i] = (p & 0xFF000000u) | gdi::PixelOf(kSymbolMaskColour);
    }
}

void WaypointImages_t::PrepareCustomSymbolBitmap(const std::string& path, std::int32_t side, gdi::DibSection_t& cell)
{
    std::string reason;
    // The raw bytes are checked before LoadFile decodes anything from this path.
    if (!CheckSymbolBitmap(UdbReadSymbolFile(path), kMaxSymbolBitmapSide, &reason))
        throw glo::FileError_t(__FILE__, __LINE__, path);
    gdi::DibSection_t file;
    const std::int32_t bits = file.LoadFile(path);
    // Files of 16 bits or more keep their colours, so only an exact mask colour is transparent in
    // them.
    if (bits < 16) SnapMaskColour(file);
    cell.Create(side, side);
    pal::gui::Dc_t source;
    pal::gui::Dc_t target;
    source.SelectBitmap(&file.GetBitmap());
    target.SelectBitmap(&cell.GetBitmap());
    const std::int32_t width = file.GetWidth(), height = file.GetHeight();
    bool drawn = false;
    if (width > side || height > side) {
        // One side too long is enough to scale the whole picture to the cell, without keeping its
        // proportions: 48 x 24 becomes 24 x 24.
        drawn = target.StretchBlt({0, 0, side, side}, source, {0, 0, width, height});
    } else {
        // The fill makes the border around a smaller picture transparent. A 16 x 10 picture in a
        // 24-pixel cell lands at (4, 7).
        target.FillSolidRect({0, 0, side, side}, kSymbolMaskColour);
        drawn = target.BitBlt({(side - width) / 2, (side - height) / 2}, {width, height}, source, {0, 0});
    }
    // Both bitmaps are released before the result is tested, so a failed draw does not leave the
    // caller's cell selected either.
    source.SelectBitmap(nullptr);
    target.SelectBitmap(nullptr);
    if (!drawn) throw gdi::RenderFailed_t("UDB_WaypointImages", __LINE__);
}

// Returns true only when this call made the folder and wrote the seeds. An existing folder is
// never seeded again, so files a user removed stay removed.
bool WaypointImages_t::EnsureCustomSymbolFolder(const std::string& folder, const pal::ResourceFile_t* resources)
{
    if (folder.empty()) return false;
    bool made = false;
    try {
        made = pal::EnsureFolder(folder);
    } catch (const pal::SystemError_t&) {
        return false;
    } catch (const glo::Exception_t&) {
        return false;
    }
    if (!made) return false;
    gdi::DibSection_t seed;
    if (resources != nullptr) {
        seed.LoadResource(*resources, kSeedCustomSymbolBitmap);
    } else {
        seed.LoadResource(kSeedCustomSymbolBitmap);
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (std::int32_t i = 0; i < kUdbSeedCopies; ++i) {
        char name[16];
        // Gives 000.bmp to 007.bmp, with the extension LoadCustomSymbols looks for.
        std::snprintf(name, sizeof name, "%03d.bmp", i);
        seed.WriteFile(prefix + name);
    }
    return true;
}

std::string CustomSymbolFolder()
{
    try {
        std::string documents = pal::UserDocumentsFolder();
        if (documents.empty()) return {};
        pal::EnsureFolderTree(documents);
        if (documents.back() != '/') documents += '/';
        std::string app = documents + glo::LoadString(kUdbAppFolderString) + "/";
        pal::EnsureFolderTree(app);
        // This last level is only named, not made: EnsureCustomSymbolFolder seeds a folder only if
        // it creates it itself. Failures return an empty path, which the loader takes as no custom
        // symbols.
        return app + glo::LoadString(kUdbCustomFolderString) + "/";
    } catch (const pal::SystemError_t&) {
        return {};
    } catch (const glo::Exception_t&) {
        return {};
    }
}

WaypointImagesHolder::WaypointImagesHolder(Setting_t largeImages, Builder_t build)
    : largeImages_(std::move(largeImages)), build_(std::move(build))
{
}

bool WaypointImagesHolder::Reload()
{
    // With no setting installed the size is 1.
    const std::int32_t wanted = largeImages_ && largeImages_() ? 2 : 1;
    if (wanted == size_) return false;
    // Built before anything is replaced: if the builder throws or returns null, the old images and
    // size_ stay and a later call tries again.
    std::unique_ptr<WaypointImages_t> images = build_(wanted);
    if (!images) return false;
    // This destroys the former set, so pointers to it must not be kept across a reload.
    images_ = std::move(images);
    size_ = wanted;
    return true;
}

void WaypointImagesHolder::ReloadAndNotify()
{
    if (Reload()) listeners_.Notify();
}

namespace {

WaypointImagesHolder::Setting_t& UdbLargeImagesSetting()
{
    // Being local, it is constructed on first use, even if that happens during static
    // initialisation elsewhere.
    static WaypointImagesHolder::Setting_t setting;
    return setting;
}

} // namespace

void SetLargeImagesSetting(WaypointImagesHolder::Setting_t setting) { UdbLargeImagesSetting() = std::move(setting); }

WaypointImagesHolder& GetWaypointImages()
{
    // The setting is looked up at each reload rather than captured, so one installed later still
    // takes effect.
    static WaypointImagesHolder holder([] { return UdbLargeImagesSetting() && UdbLargeImagesSetting()(); },
                                       [](std::int32_t size) {
                                           return std::make_unique<WaypointImages_t>(size, CustomSymbolFolder());
                                       });
    // A first build that throws is tried again by the next call.
    static const bool built = holder.Reload() || true;
    (void)built;
    return holder;
}

const std::vector<SymbolGroup_t>& SymbolGroups()
{
    // Made on the first call and kept from then on.
    static const std::vector<SymbolGroup_t> groups = [] {
        const WaypointImages_t* images = GetWaypointImages().GetImages();
        return MakeSymbolGroups(images != nullptr ? images->GetSymbols() : SymbolIndexTable_t());
    }();
    return groups;
}

std::int32_t SymbolImageIndex(const Waypoint_t& waypoint)
{
    const WaypointImages_t* images = GetWaypointImages().GetImages();
    // A default table answers when no images could be built, so callers need no null check.
    return images != nullptr ? images->ImageIndexOfSymbol(waypoint.symbol) : SymbolIndexTable_t().ImageIndexOfSymbol(waypoint.symbol);
}

Symbol_t SetSymbolFromImageIndex(Waypoint_t& waypoint, std::int32_t index)
{
    const WaypointImages_t* images = GetWaypointImages().GetImages();
    waypoint.symbol = images != nullptr ? images->SymbolOfImageIndex(index) : SymbolIndexTable_t().SymbolOfImageIndex(index);
    return waypoint.symbol;
}

} // namespace udb
