// A stored road avoidance whose polyline and links values hold any bytes (the settings store is
// outside input: another program or a damaged file may have written it): the first byte says
// where the rest is split between the points value and the links value. Whatever the bytes, the
// read leaves the item out or gives exactly the points and links the values hold.

#include "FUZZ_Check.h"
#include "app/route/APP_RouteAvoid.h"
#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"
#include "win/WIN_RegKey.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct AvoidStore_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t roads{win::RegKey_t(win::RegKey_t(store, "HKCU"), "Roads", win::RegKey_t::KeyCreator_t())};
    win::RegKey_t item{roads, "1_0", win::RegKey_t::KeyCreator_t()};
    AvoidStore_t()
    {
        item.SetString("Name", "Road");
        win::RegKey_t(item, "Polyline", win::RegKey_t::KeyCreator_t());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static AvoidStore_t s;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(rest.size(), data[0] * 8u);
    const std::string points = rest.substr(0, split), links = rest.substr(split);
    s.item.SetValue("PolylinePoints", win::kRegBinary, points.data(), static_cast<std::uint32_t>(points.size()));
    s.item.SetValue("AvoidedLinks", win::kRegBinary, links.data(), static_cast<std::uint32_t>(links.size()));
    std::vector<app::RoadAvoidance_t> read;
    app::ReadRoadAvoidances(s.roads, read);
    fuzzsupport::Require(read.size() <= 1, "one stored item reads as at most one road");
    if (!read.empty()) {
        fuzzsupport::Require(points.size() % 8 == 0 && read[0].polyline.size() == points.size() / 8,
                             "a road read keeps every point of its value");
        fuzzsupport::Require(links.size() % 16 == 0 && read[0].links.size() == links.size() / 16,
                             "a road read keeps every link of its value");
    }
    return 0;
}
