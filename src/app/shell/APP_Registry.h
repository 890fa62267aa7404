#ifndef APP_REGISTRY_H
#define APP_REGISTRY_H
// APP_Registry.h - Tarvik's settings: one typed registry value per setting under the program's
// settings key, each with its name and default. A missing value, or one stored with another type
// or size, takes its default and is written back at once; values without a default stay absent
// until their owner stores them. Enumerations are not range-checked here: readers deal with that.

#include "map/MAP_Registry.h"
#include "udb/UDB_TrackFilter.h"
#include "win/WIN_RegValue.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace app {

// A window rectangle as stored: left, top, right, bottom (16 bytes).
struct FrameRect_t {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const noexcept { return right - left; }
    std::int32_t Height() const noexcept { return bottom - top; }
    bool operator==(const FrameRect_t& o) const noexcept
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The map font as stored (60 bytes): five 32-bit numbers (height, width, escapement,
// orientation, weight), eight bytes (italic, underline, strike-out, character set, output and
// clip precision, quality, pitch and family) and the face name in 32 bytes, ended by a zero.
struct FontRecord_t {
    std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    std::uint8_t flags[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    std::string faceName;  // at most 31 characters are kept
    bool operator==(const FontRecord_t& o) const noexcept
    {
        return height == o.height && width == o.width && escapement == o.escapement && orientation == o.orientation &&
               weight == o.weight && std::equal(flags, flags + 8, o.flags) && faceName == o.faceName;
    }
};

} // namespace app

namespace win {
template <>
struct RegCodec_t<app::FontRecord_t> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 60;
    static void Encode(const app::FontRecord_t& f, std::uint8_t* out)
    {
        const std::int32_t v[5] = {f.height, f.width, f.escapement, f.orientation, f.weight};
        for (int i = 0; i < 5; ++i) detail::PutLittleEndian(static_cast<std::uint32_t>(v[i]), out + 4 * i);
        std::copy(f.flags, f.flags + 8, out + 20);
        std::fill(out + 28, out + 60, std::uint8_t(0));
        const std::size_t n = std::min<std::size_t>(f.faceName.size(), 31);
        std::copy(f.faceName.begin(), f.faceName.begin() + static_cast<std::ptrdiff_t>(n), out + 28);
    }
    static app::FontRecord_t Decode(const std::uint8_t* in)
    {
        app::FontRecord_t f;
        std::int32_t* v[5] = {&f.height, &f.width, &f.escapement, &f.orientation, &f.weight};
        for (int i = 0; i < 5; ++i) *v[i] = static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in + 4 * i));
        std::copy(in + 20, in + 28, f.flags);
        // A face without its ending zero is cut at 31 characters.
        const std::uint8_t* face = in + 28;
        f.faceName.assign(reinterpret_cast<const char*>(face), static_cast<std::size_t>(std::find(face, face + 31, 0) - face));
        return f;
    }
};
template <>
struct RegCodec_t<app::FrameRect_t> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 16;
    static void Encode(const app::FrameRect_t& r, std::uint8_t* out)
    {
        const std::int32_t v[4] = {r.left, r.top, r.right, r.bottom};
        for (int i = 0; i < 4; ++i) detail::PutLittleEndian(static_cast<std::uint32_t>(v[i]), out + 4 * i);
    }
    static app::FrameRect_t Decode(const std::uint8_t* in)
    {
        app::FrameRect_t r;
        r.left = static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in));
        r.top = static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in + 4));
        r.right = static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in + 8));
        r.bottom = static_cast<std::int32_t>(detail::GetLittleEndian<std::uint32_t>(in + 12));
        return r;
    }
};
} // namespace win

namespace app {

// A setting as the registry value template keeps it, with a test for presence (settings without
// a default stay empty until their owner stores them).
template <class T>
class Setting_t : public win::RegValue_t<T> {
public:
    using win::RegValue_t<T>::RegValue_t;
    bool IsSet() const noexcept { return this->cache_.IsSet(); }
};

// The colour scheme setting: 0 automatic (the sun at the last fix), 1 day, 2 night.
enum class Scheme_t : std::int32_t { Automatic = 0, Day = 1, Night = 2 };

class Registry_t {
public:
    enum class VesselSize_t : std::int32_t { Smallest = 0, Small = 1, Large = 2, Largest = 3 };
    enum class Orientation_t : std::int32_t { NorthUp = 0, TrackUp = 1 };
    enum class DataType_t : std::int32_t {};

    // The one settings object, built on first use below the program's settings key
    // (Software\Velmor\Tarvik\Settings). Registry failures are win::RegError_t.
    static Registry_t& Instance();
    explicit Registry_t(const win::RegKey_t& root);

    win::RegKey_t root;
    win::RegKey_t tabs;
    Setting_t<std::uint32_t> activePage;
    Setting_t<bool> drawDetailedMaps;
    Setting_t<bool> showCrossHair;
    Setting_t<std::int32_t> detail;
    Setting_t<bool> startMaximized;
    Setting_t<FrameRect_t> frameRect;
    Setting_t<std::int32_t> statusSplitSize;
    Setting_t<std::int32_t> infoPaneHeight;  // the information pages' height in pixels, as dragged
    Setting_t<std::int32_t> currentTool;
    win::RegKey_t find;
    Setting_t<std::string> defaultDirectory;
    Setting_t<std::int16_t> fileOpenFormat;
    win::RegKey_t routing;
    Setting_t<bool> useAutoroute;
    Setting_t<bool> transferInitialized;
    Setting_t<bool> routeCalcData;
    Setting_t<bool> recordTrackLog;
    Setting_t<bool> lockOnRoad;
    Setting_t<VesselSize_t> vesselSize;
    Setting_t<double> distanceFilterThreshold;
    Setting_t<double> timeFilterThreshold;
    Setting_t<std::int32_t> autoFilterThreshold;
    Setting_t<std::uint32_t> douglasFilterThreshold;
    Setting_t<udb::TrackFilterIntf_t::FilterMethod_t> filterMethod;
    Setting_t<Scheme_t> colorScheme;
    Setting_t<bool> navigating;
    win::RegKey_t statusView;
    Setting_t<DataType_t> mappingData1;
    Setting_t<DataType_t> mappingData2;
    Setting_t<DataType_t> routingData1;
    Setting_t<DataType_t> routingData2;
    Setting_t<Orientation_t> orientation;
    Setting_t<bool> showInfoTabs;
    Setting_t<bool> showInfoBar;
    Setting_t<bool> showDebug;
    Setting_t<bool> moreWptDetails;
    // The user's time zone (time page) is kept by the foundation library's time settings
    // (win::GetTimeSettings), which own "UseLocalTime" and "UserUtcOffset" under this key.
    // The bars' layout as the frame saved it (base64 text of the toolkit's state).
    Setting_t<std::string> dockState;
    // The home position (latitude, longitude in degrees); absent until the user sets it.
    Setting_t<double> homeLatitude;
    Setting_t<double> homeLongitude;
    // The map font the labels are drawn in; absent until the user chooses one.
    Setting_t<FontRecord_t> mapFont;
};

// The map display's settings under the same key (the product used last, units, layers).
map::Registry_t& MapSettings();

} // namespace app

#endif
