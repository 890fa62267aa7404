#ifndef UDB_WAYPOINTIMAGES_H
#define UDB_WAYPOINTIMAGES_H
// UDB_WaypointImages.h - the image list of the waypoint symbols: the 221 built-in images of a
// strip (16 or 24 pixels square), then up to 64 custom symbols read from numbered bitmap files
// of the custom symbol folder; and the process-wide holder that rebuilds the list when the
// large-images setting changed and tells the listeners.

#include "gdi/GDI_DibSection.h"
#include "gdi/GDI_ImageList.h"
#include "pal/PAL_ResourceFile.h"
#include "udb/UDB_Symbols.h"
#include "udb/UDB_Waypoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace udb {

constexpr std::uint32_t kSmallSymbolStrip = 4700;
constexpr std::uint32_t kLargeSymbolStrip = 4701;
constexpr std::uint32_t kSeedCustomSymbolBitmap = 4702;
constexpr pal::gui::Color_t kSymbolMaskColour = 0xff00ff;

class WaypointImages_t : public gdi::ImageList_t {
public:
    // Size 1 (16 pixels, strip 4700) or 2 (24 pixels, strip 4701) of the resource file, with
    // the custom symbols of the folder (made and seeded first when missing; empty: none).
    WaypointImages_t(std::int32_t size, const std::string& folder);
    // From a strip the caller has built, of images side pixels square.
    WaypointImages_t(const gdi::DibSection_t& strip, std::int32_t side, const std::string& folder);

    std::int32_t ImageIndexOfSymbol(Symbol_t symbol) const { return symbols_.ImageIndexOfSymbol(symbol); }
    Symbol_t SymbolOfImageIndex(std::int32_t index) const { return symbols_.SymbolOfImageIndex(index); }
    std::vector<std::pair<Symbol_t, std::uint32_t>> CustomSymbolEntries() const
    {
        return symbols_.CustomSymbolEntries();
    }
    const SymbolIndexTable_t& GetSymbols() const noexcept { return symbols_; }

    // A symbol file made into a cell of side pixels square: checked before decoding, near-magenta
    // of files below 16 bits per pixel snapped to magenta, then squeezed into the cell when larger,
    // else centred on magenta. A file that cannot be read or converted throws glo::Exception_t.
    static void PrepareCustomSymbolBitmap(const std::string& path, std::int32_t side, gdi::DibSection_t& cell);
    static void SnapMaskColour(gdi::DibSection_t& section);
    // Makes the folder when it is missing and then only writes the seed bitmap (4702 of the
    // resource file, or of the given one) into it as 000.bmp to 007.bmp. True when it was made.
    static bool EnsureCustomSymbolFolder(const std::string& folder, const pal::ResourceFile_t* resources = nullptr);

private:
    void LoadCustomSymbols(const std::string& folder, std::int32_t side);

    SymbolIndexTable_t symbols_;
};

// The custom symbol folder: the documents folder, the sub-folder of string 10100 (made when
// missing), then the sub-folder of string 7609, with a trailing slash; empty when the documents
// folder cannot be found or made.
std::string CustomSymbolFolder();

class WaypointImagesHolder {
public:
    using Setting_t = std::function<bool()>;  // the large-images setting
    using Builder_t = std::function<std::unique_ptr<WaypointImages_t>(std::int32_t size)>;

    WaypointImagesHolder(Setting_t largeImages, Builder_t build);

    // Builds the list in the size the setting asks for when it differs from the current one;
    // true when a new list replaced the old one. A build that throws leaves size and list as
    // they were, so the next reload tries again.
    bool Reload();
    void ReloadAndNotify();

    std::int32_t GetSize() const noexcept { return size_; }
    WaypointImages_t* GetImages() const noexcept { return images_.get(); }
    ImageBroadcaster_t& GetListeners() noexcept { return listeners_; }

private:
    Setting_t largeImages_;
    Builder_t build_;
    std::int32_t size_ = 0;
    std::unique_ptr<WaypointImages_t> images_;
    ImageBroadcaster_t listeners_;
};

// The setting the process-wide holder reads (none: small images); set before its first use.
void SetLargeImagesSetting(WaypointImagesHolder::Setting_t setting);
// The process-wide holder, built on first use from the resource file and the custom folder.
WaypointImagesHolder& GetWaypointImages();

// The symbol picker's groups, built on first use: the built-in groups, then the custom symbols of
// the list at that time (later changes of the folder or the list leave them as they are).
const std::vector<SymbolGroup_t>& SymbolGroups();

// The image index of a waypoint's symbol in the current list, and the symbol of an image index
// set on a waypoint (the symbol returned).
std::int32_t SymbolImageIndex(const Waypoint_t& waypoint);
Symbol_t SetSymbolFromImageIndex(Waypoint_t& waypoint, std::int32_t index);

} // namespace udb

#endif
