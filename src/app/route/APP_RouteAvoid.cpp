// APP_RouteAvoid.cpp - the avoidance store in the registry.

#include "APP_RouteAvoid.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Registry.h"
#include "win/WIN_RegValue.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace app {

namespace {

const win::RegKey_t::KeyCreator_t kAvoidCreate;

// Reading takes the whole set from the store in one read (RegTree_t) and makes the records
// from it. An item with a value or key missing is read again through its key, where the gaps
// are filled with their defaults.
struct AvoidIncomplete_t {};

// An item in the tree read.
struct AvoidNode_t {
    const pal::RegTree_t* tree;
    const pal::RegTreeKey_t* key;
};

// A value as stored, or its default written where it is missing. A value of another type or
// size throws win::RegError_t.
template <class T>
T AvoidValue(const win::RegKey_t& key, const std::string& name, const T& fallback)
{
    if (const auto data = key.TryQueryValue(name)) return win::detail::DecodeValue<T>(name, *data);
    win::detail::WriteValue(key, name, fallback);
    return fallback;
}

template <class T>
T AvoidValue(const AvoidNode_t& node, const std::string& name, const T&)
{
    if (const pal::RegData_t* data = pal::RegTree_t::Value(*node.key, name)) return win::detail::DecodeValue<T>(name, *data);
    throw AvoidIncomplete_t{};
}

template <class T>
void AvoidSet(const win::RegKey_t& key, const std::string& name, const T& value)
{
    win::detail::WriteValue(key, name, value);
}

win::RegKey_t AvoidSub(const win::RegKey_t& parent, const std::string& name) { return win::RegKey_t(parent, name, kAvoidCreate); }

AvoidNode_t AvoidSub(const AvoidNode_t& parent, const std::string& name)
{
    const pal::RegTreeKey_t* sub = parent.tree->SubKey(*parent.key, name);
    if (sub == nullptr) throw AvoidIncomplete_t{};
    return AvoidNode_t{parent.tree, sub};
}

std::uint32_t AvoidCount(const win::RegKey_t& key) { return key.CountSubKeys(); }
std::uint32_t AvoidCount(const AvoidNode_t& node)
{
    return static_cast<std::uint32_t>(node.key->subKeys.size()) + node.key->subKeysNotRead;
}
win::RegKey_t AvoidSubAt(const win::RegKey_t& key, std::uint32_t index) { return win::RegKey_t::OpenSubKeyAt(key, index); }
AvoidNode_t AvoidSubAt(const AvoidNode_t& node, std::uint32_t index)
{
    // Sub-keys below the depth read: the item is read again through its key.
    if (index >= node.key->subKeys.size()) throw AvoidIncomplete_t{};
    return AvoidNode_t{node.tree, &node.tree->keys[node.key->subKeys[index]]};
}

std::string AvoidIndexName(std::size_t index)
{
    char text[24];
    std::snprintf(text, sizeof text, "%09zu", index);
    return text;
}

template <class Node_t>
geo::Position_t AvoidPosition(const Node_t& key, const char* lat, const char* lon)
{
    const std::int32_t latitude = AvoidValue<std::int32_t>(key, lat, 0);
    const std::int32_t longitude = AvoidValue<std::int32_t>(key, lon, 0);
    return geo::Position_t(latitude, longitude);  // glo::OutOfRange_t beyond the poles
}

void AvoidWritePosition(const win::RegKey_t& key, const char* lat, const char* lon, const geo::Position_t& p)
{
    AvoidSet<std::int32_t>(key, lat, p.GetLatitude());
    AvoidSet<std::int32_t>(key, lon, p.GetLongitude());
}

void AvoidSkipped(const win::RegKey_t& parent, const std::string& name, const glo::Exception_t& e)
{
    const std::string why = *e.what() != '\0' ? e.what() : "a latitude beyond the poles";
    std::fprintf(stderr, "Tarvik: the stored route avoidance %s\\%s is left out: %s\n", parent.GetName().c_str(),
                 name.c_str(), why.c_str());
}

template <class Node_t>
AreaAvoidance_t AvoidReadArea(const Node_t& item)
{
    AreaAvoidance_t area;
    area.name = AvoidValue<std::string>(item, "Name", std::string());
    const Node_t box = AvoidSub(item, "Box");
    const geo::Position_t ne = AvoidPosition(AvoidSub(box, "NE"), "Lat", "Lon");
    const geo::Position_t sw = AvoidPosition(AvoidSub(box, "SW"), "Lat", "Lon");
    area.box = geo::Box_t(ne, sw);
    return area;
}

// The four values of a road item that name and place it.
struct AvoidRoadHead_t {
    std::string name;
    std::uint32_t productId = 0;
    std::int32_t startLat = 0, startLon = 0, stopLat = 0, stopLon = 0;
};

template <class Node_t>
AvoidRoadHead_t AvoidReadHead(const Node_t& item)
{
    AvoidRoadHead_t head;
    head.name = AvoidValue<std::string>(item, "Name", std::string());
    head.productId = AvoidValue<std::uint32_t>(item, "ProductId", 0);
    head.startLat = AvoidValue<std::int32_t>(item, "StartLat", 0);
    head.startLon = AvoidValue<std::int32_t>(item, "StartLon", 0);
    head.stopLat = AvoidValue<std::int32_t>(item, "StopLat", 0);
    head.stopLon = AvoidValue<std::int32_t>(item, "StopLon", 0);
    return head;
}

// A road's avoided links as one binary value: per link its map id, link id, start node id and
// stop node id, 32 bits each, little-endian. Written beside the sub-keys of "Avoidances" (one a
// link) when it fits; some versions wrote it alone.
constexpr const char* kAvoidLinksValue = "AvoidedLinks";
constexpr std::size_t kAvoidLinkBytes = 16;
constexpr std::size_t kAvoidLinksInValue = pal::kMaxValueBytes / kAvoidLinkBytes;


std::uint32_t AvoidWord(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// The links of the value; glo::OutOfRange_t (the item is left out) for a value of another type
// or of a size that holds no whole number of links.
std::vector<AvoidedLink_t> AvoidDecodeLinks(const pal::RegData_t& data)
{
    if (data.type != win::kRegBinary || data.bytes.size() % kAvoidLinkBytes != 0)
        throw glo::OutOfRange_t(__FILE__, __LINE__,
                                std::string("the avoided links' value holds ") + std::to_string(data.bytes.size()) + " bytes");
    std::vector<AvoidedLink_t> links(data.bytes.size() / kAvoidLinkBytes);
    for (std::size_t k = 0; k < links.size(); ++k) {
        const std::size_t at = k * kAvoidLinkBytes;
        links[k] = AvoidedLink_t{AvoidWord(data.bytes, at), AvoidWord(data.bytes, at + 4), AvoidWord(data.bytes, at + 8),
                                 AvoidWord(data.bytes, at + 12)};
    }
    return links;
}


// A road's polyline as one binary value: per point its latitude and longitude, signed 32 bits
// each, little-endian. Written beside the sub-keys of "Polyline" (one a point) when it fits;
// some versions wrote it alone.
constexpr const char* kAvoidPointsValue = "PolylinePoints";
constexpr std::size_t kAvoidPointBytes = 8;
constexpr std::size_t kAvoidPointsInValue = pal::kMaxValueBytes / kAvoidPointBytes;

// The points of the value; glo::OutOfRange_t (the item is left out) for a value of another type,
// of a size that holds no whole number of points, or with a latitude beyond the poles.
std::vector<geo::Position_t> AvoidDecodePoints(const pal::RegData_t& data)
{
    if (data.type != win::kRegBinary || data.bytes.size() % kAvoidPointBytes != 0)
        throw glo::OutOfRange_t(__FILE__, __LINE__,
                                std::string("the polyline's value holds ") + std::to_string(data.bytes.size()) + " bytes");
    std::vector<geo::Position_t> points;
    points.reserve(data.bytes.size() / kAvoidPointBytes);
    for (std::size_t at = 0; at < data.bytes.size(); at += kAvoidPointBytes)
        points.emplace_back(static_cast<std::int32_t>(AvoidWord(data.bytes, at)),
                            static_cast<std::int32_t>(AvoidWord(data.bytes, at + 4)));
    return points;
}

void AvoidAppendWord(std::string& bytes, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string AvoidEncodeLinks(const std::vector<AvoidedLink_t>& links)
{
    std::string bytes;
    bytes.reserve(links.size() * kAvoidLinkBytes);
    for (const AvoidedLink_t& l : links)
        for (const std::uint32_t v : {l.mapId, l.linkId, l.startNodeId, l.stopNodeId}) AvoidAppendWord(bytes, v);
    return bytes;
}

std::string AvoidEncodePoints(const std::vector<geo::Position_t>& points)
{
    std::string bytes;
    bytes.reserve(points.size() * kAvoidPointBytes);
    for (const geo::Position_t& p : points) {
        AvoidAppendWord(bytes, static_cast<std::uint32_t>(p.GetLatitude()));
        AvoidAppendWord(bytes, static_cast<std::uint32_t>(p.GetLongitude()));
    }
    return bytes;
}

const pal::RegData_t* AvoidValueData(const AvoidNode_t& node, const char* name)
{
    return pal::RegTree_t::Value(*node.key, name);
}
std::optional<pal::RegData_t> AvoidValueData(const win::RegKey_t& key, const char* name) { return key.TryQueryValue(name); }

// The points of the item's value, when it has one.
template <class Node_t>
std::optional<std::vector<geo::Position_t>> AvoidPackedPoints(const Node_t& item)
{
    const auto data = AvoidValueData(item, kAvoidPointsValue);
    if (!data) return std::nullopt;
    return AvoidDecodePoints(*data);
}

// The links of the item's value, when it has one.
template <class Node_t>
std::optional<std::vector<AvoidedLink_t>> AvoidPackedLinks(const Node_t& item)
{
    const auto data = AvoidValueData(item, kAvoidLinksValue);
    if (!data) return std::nullopt;
    return AvoidDecodeLinks(*data);
}

template <class Node_t>
std::vector<AvoidedLink_t> AvoidReadLinks(const Node_t& item)
{
    std::optional<std::vector<AvoidedLink_t>> packed = AvoidPackedLinks(item);
    const Node_t links = AvoidSub(item, "Avoidances");
    const std::uint32_t count = AvoidCount(links);
    // The packed copy stands for the sub-keys while it holds as many links as they do (or there
    // are none, as some versions wrote the item); otherwise the sub-keys are what was written.
    if (packed && (count == 0 || count == packed->size())) return std::move(*packed);
    std::vector<AvoidedLink_t> out;
    out.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const Node_t link = AvoidSubAt(links, k);
        AvoidedLink_t l;
        l.mapId = AvoidValue<std::uint32_t>(link, "MapId", 0);
        l.linkId = AvoidValue<std::uint32_t>(link, "LinkId", 0);
        l.startNodeId = AvoidValue<std::uint32_t>(link, "StartNodeId", 0);
        l.stopNodeId = AvoidValue<std::uint32_t>(link, "StopNodeId", 0);
        out.push_back(l);
    }
    return out;
}

template <class Node_t>
RoadAvoidance_t AvoidReadRoad(const Node_t& item)
{
    const Node_t polyline = AvoidSub(item, "Polyline");
    const AvoidRoadHead_t head = AvoidReadHead(item);
    RoadAvoidance_t road;
    road.name = head.name;
    road.productId = head.productId;
    road.start = geo::Position_t(head.startLat, head.startLon);
    road.stop = geo::Position_t(head.stopLat, head.stopLon);
    std::optional<std::vector<geo::Position_t>> packed = AvoidPackedPoints(item);
    const std::uint32_t points = AvoidCount(polyline);
    if (packed && (points == 0 || points == packed->size())) {
        road.polyline = std::move(*packed);
    } else {
        road.polyline.reserve(points);
        for (std::uint32_t j = 0; j < points; ++j) road.polyline.push_back(AvoidPosition(AvoidSubAt(polyline, j), "Lat", "Lon"));
    }
    road.links = AvoidReadLinks(item);
    return road;
}

// The index of the first road item of that name, or the count when none has it.
std::uint32_t AvoidFindRoad(const win::RegKey_t& roads, const std::string& name)
{
    const std::uint32_t n = roads.CountSubKeys();
    for (std::uint32_t i = 0; i < n; ++i)
        if (AvoidReadHead(win::RegKey_t::OpenSubKeyAt(roads, i)).name == name) return i;
    return n;
}

} // namespace

const win::RegKey_t& GetRouteAvoidancesKey()
{
    static const win::RegKey_t key(win::CommonSettingsKey(), "RouteAvoidances", kAvoidCreate);
    return key;
}

win::RegKey_t OpenAreaAvoidancesKey(const win::RegKey_t& routeAvoidances) { return AvoidSub(routeAvoidances, "Areas"); }
win::RegKey_t OpenRoadAvoidancesKey(const win::RegKey_t& routeAvoidances) { return AvoidSub(routeAvoidances, "Roads"); }
win::RegKey_t OpenAreaAvoidancesKey() { return OpenAreaAvoidancesKey(GetRouteAvoidancesKey()); }
win::RegKey_t OpenRoadAvoidancesKey() { return OpenRoadAvoidancesKey(GetRouteAvoidancesKey()); }

AvoidanceKeys_t KeptAvoidanceKeys()
{
    // Opened again after any change of the store (another program may have taken the keys
    // away): the stamp is read after the opening, which may create them.
    static std::optional<AvoidanceKeys_t> kept;
    static pal::Registry_t::Stamp_t stamp;
    const win::RegKey_t& root = GetRouteAvoidancesKey();
    pal::Registry_t& store = root.GetHandle().Store();
    const pal::Registry_t::Stamp_t now = store.ChangeStamp();
    if (!kept || now != stamp) {
        kept.reset();
        kept = AvoidanceKeys_t{OpenAreaAvoidancesKey(root), OpenRoadAvoidancesKey(root), {}};
        stamp = store.ChangeStamp();
        kept->stamp = stamp;
    }
    return *kept;
}

std::string ChooseAvoidanceKeyName(const win::RegKey_t& parent, std::int64_t seconds)
{
    const std::string time = std::to_string(seconds);
    for (std::uint64_t n = 0;; ++n) {
        const std::string name = time + "_" + std::to_string(n);
        if (!parent.HasSubKey(name)) return name;
    }
}

namespace {

// The last set read below one key, kept while the store reports no change, so that route
// calculations one after another read the store once.
template <class Item_t>
struct AvoidKept_t {
    using Set_t = std::shared_ptr<const std::vector<Item_t>>;
    std::mutex mutex;
    std::weak_ptr<pal::Registry_t> store;
    pal::RegKeyId_t key = 0;
    pal::Registry_t::Stamp_t stamp;
    Set_t items;

    static AvoidKept_t& Get()
    {
        static AvoidKept_t kept;
        return kept;
    }
    void Keep(const win::RegKey_t& parent, const pal::Registry_t::Stamp_t& at, Set_t set)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        store = parent.GetHandle().SharedStore();
        key = parent.GetHandle().Id();
        stamp = at;
        items = std::move(set);
    }
    // The kept set when it was read below parent at that mark.
    Set_t Find(const win::RegKey_t& parent, pal::Registry_t& from, const pal::Registry_t::Stamp_t& at)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (store.lock().get() == &from && key == parent.GetHandle().Id() && stamp == at) return items;
        return nullptr;
    }
};

// Every item below parent through read, the damaged ones left out: all of them from one read
// of the store, an incomplete one through its key. The set is shared with later readers while
// the store does not change. known: the store's stamp, read by the caller just before.
// A road is read down to its "Polyline" and "Avoidances" keys: their thousands of sub-keys are
// only counted, as the packed values stand for them while the counts agree.
constexpr std::size_t kAvoidRoadDepth = 2;
// depth: how deep below parent the one read goes (keys below it only counted).
template <class Item_t, class Read_t>
std::shared_ptr<const std::vector<Item_t>> AvoidReadShared(const win::RegKey_t& parent, const Read_t& read,
                                                           const pal::Registry_t::Stamp_t* known = nullptr,
                                                           std::size_t depth = pal::Registry_t::kWholeTree)
{
    AvoidKept_t<Item_t>& kept = AvoidKept_t<Item_t>::Get();
    pal::Registry_t& store = parent.GetHandle().Store();
    pal::RegTree_t tree;
    pal::Registry_t::Stamp_t stamp;
    try {
        stamp = known != nullptr ? *known : store.ChangeStamp();
        if (auto found = kept.Find(parent, store, stamp)) return found;
        tree = store.ReadTree(parent.GetHandle().Id(), depth);
    } catch (const pal::RegistryError_t& e) {
        throw win::RegError_t(__FILE__, __LINE__, parent.GetName(), e.Code());
    }
    auto out = std::make_shared<std::vector<Item_t>>();
    const pal::RegTreeKey_t& top = tree.keys.front();
    out->reserve(top.subKeys.size());
    for (const std::size_t i : top.subKeys) {
        const std::string& name = tree.keys[i].name;
        try {
            try {
                out->push_back(read(AvoidNode_t{&tree, &tree.keys[i]}));
            } catch (const AvoidIncomplete_t&) {
                out->push_back(read(AvoidSub(parent, name)));
            }
        } catch (const glo::OutOfRange_t& e) {
            AvoidSkipped(parent, name, e);
        }
    }
    // Kept only when nothing was written meanwhile (the gaps filled, another program's commit).
    try {
        if (store.ChangeStamp() == stamp) kept.Keep(parent, stamp, out);
    } catch (const pal::RegistryError_t&) {
    }
    return out;
}

template <class Item_t, class Read_t>
void AvoidReadAll(const win::RegKey_t& parent, const Read_t& read, std::vector<Item_t>& out)
{
    out = *AvoidReadShared<Item_t>(parent, read);
}

} // namespace

void ReadAreaAvoidances(const win::RegKey_t& areas, std::vector<AreaAvoidance_t>& out)
{
    AvoidReadAll(areas, [](const auto& item) { return AvoidReadArea(item); }, out);
}

void ReadAreaAvoidances(const AvoidanceKeys_t& keys, std::vector<AreaAvoidance_t>& out)
{
    out = *AvoidReadShared<AreaAvoidance_t>(keys.areas, [](const auto& item) { return AvoidReadArea(item); }, &keys.stamp);
}

namespace {

// The writers, giving the item's key name.
std::string AvoidWriteArea(const win::RegKey_t& areas, const std::string& name, const geo::Box_t& box)
{
    glo::Assert(!box.IsEmpty(), "RouteAvoidances", __LINE__);
    const std::string key = ChooseAvoidanceKeyName(areas, static_cast<std::int64_t>(std::time(nullptr)));
    const win::RegKey_t item = AvoidSub(areas, key);
    const win::RegKey_t boxKey = AvoidSub(item, "Box");
    AvoidSet<std::string>(item, "Name", name);
    AvoidWritePosition(AvoidSub(boxKey, "NE"), "Lat", "Lon", box.GetNorthEast());
    AvoidWritePosition(AvoidSub(boxKey, "SW"), "Lat", "Lon", box.GetSouthWest());
    return key;
}

// A value as the key's writes store it (win::detail::WriteValue).
template <class T>
pal::RegData_t AvoidData(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return pal::RegData_t{win::kRegSz, value + '\0'};
    } else {
        std::uint8_t bytes[win::RegCodec_t<T>::kSize];
        win::RegCodec_t<T>::Encode(value, bytes);
        return pal::RegData_t{win::RegCodec_t<T>::kType, std::string(bytes, bytes + sizeof bytes)};
    }
}

// A key of the tree to add, under the key at index parent (none for the top).
std::size_t AvoidTreeKey(pal::RegTree_t& tree, std::optional<std::size_t> parent, std::string name)
{
    tree.keys.push_back(pal::RegTreeKey_t{0, std::move(name), {}, {}, 0});
    const std::size_t at = tree.keys.size() - 1;
    if (parent) tree.keys[*parent].subKeys.push_back(at);
    return at;
}

void AvoidTreePosition(pal::RegTreeKey_t& key, const char* lat, const char* lon, const geo::Position_t& p)
{
    key.values.emplace_back(lat, AvoidData<std::int32_t>(p.GetLatitude()));
    key.values.emplace_back(lon, AvoidData<std::int32_t>(p.GetLongitude()));
}

std::string AvoidWriteRoad(const win::RegKey_t& roads, const RoadAvoidance_t& road, const std::vector<geo::Position_t>& polyline,
                           const std::vector<AvoidedLink_t>& links)
{
    const std::string key = ChooseAvoidanceKeyName(roads, static_cast<std::int64_t>(std::time(nullptr)));
    // The item is written in one step of the store (its thousands of keys in one transaction,
    // without a lookup for a key that cannot exist yet), in the layout the keys' writes give.
    pal::RegTree_t tree;
    const std::size_t item = AvoidTreeKey(tree, std::nullopt, key);
    const std::size_t polylineKey = AvoidTreeKey(tree, item, "Polyline");
    {
        pal::RegTreeKey_t& k = tree.keys[item];
        k.values.emplace_back("Name", AvoidData<std::string>(road.name));
        k.values.emplace_back("ProductId", AvoidData<std::uint32_t>(road.productId));
        AvoidTreePosition(k, "StartLat", "StartLon", road.start);
        AvoidTreePosition(k, "StopLat", "StopLon", road.stop);
        // One sub-key per point and per link, named by the index in nine digits: the layout every
        // reader of the store knows. Beside them, where they fit, the points and the links once
        // more as one binary value each: a route calculation reads the whole set at every start,
        // and one value a road reads in a fraction of the time of a key a link (see AvoidReadRoad).
        if (polyline.size() <= kAvoidPointsInValue) k.values.emplace_back(kAvoidPointsValue, pal::RegData_t{win::kRegBinary, AvoidEncodePoints(polyline)});
        if (links.size() <= kAvoidLinksInValue) k.values.emplace_back(kAvoidLinksValue, pal::RegData_t{win::kRegBinary, AvoidEncodeLinks(links)});
    }
    tree.keys.reserve(tree.keys.size() + polyline.size() + links.size() + 1);
    for (std::size_t j = 0; j < polyline.size(); ++j)
        AvoidTreePosition(tree.keys[AvoidTreeKey(tree, polylineKey, AvoidIndexName(j))], "Lat", "Lon", polyline[j]);
    const std::size_t linksKey = AvoidTreeKey(tree, item, "Avoidances");
    for (std::size_t k = 0; k < links.size(); ++k) {
        pal::RegTreeKey_t& link = tree.keys[AvoidTreeKey(tree, linksKey, AvoidIndexName(k))];
        link.values.emplace_back("MapId", AvoidData<std::uint32_t>(links[k].mapId));
        link.values.emplace_back("LinkId", AvoidData<std::uint32_t>(links[k].linkId));
        link.values.emplace_back("StartNodeId", AvoidData<std::uint32_t>(links[k].startNodeId));
        link.values.emplace_back("StopNodeId", AvoidData<std::uint32_t>(links[k].stopNodeId));
    }
    if (!roads.GetHandle().IsWritable()) throw win::RegError_t(__FILE__, __LINE__, roads.GetName() + "\\" + key, pal::kRegAccessDenied);
    try {
        roads.GetHandle().Store().AddTree(roads.GetHandle().Id(), tree);
    } catch (const pal::RegistryError_t& e) {
        throw win::RegError_t(__FILE__, __LINE__, roads.GetName() + "\\" + key, e.Code());
    }
    return key;
}

// The items as a read of the store gives them back: in the order of their key names, the links
// with only their four stored fields.
template <class Item_t>
std::vector<Item_t> AvoidAsRead(std::vector<std::pair<std::string, Item_t>> named)
{
    for (auto& [key, item] : named) key = pal::FoldRegistryName(key);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Item_t> items;
    items.reserve(named.size());
    for (auto& entry : named) items.push_back(std::move(entry.second));
    return items;
}

AreaAvoidance_t AvoidStoredArea(const AreaAvoidance_t& area)
{
    return AreaAvoidance_t{area.name, geo::Box_t(area.box.GetNorthEast(), area.box.GetSouthWest())};
}

RoadAvoidance_t AvoidStoredRoad(const RoadAvoidance_t& road)
{
    RoadAvoidance_t stored = road;
    for (AvoidedLink_t& link : stored.links) link = AvoidedLink_t{link.mapId, link.linkId, link.startNodeId, link.stopNodeId};
    return stored;
}

} // namespace

void WriteAreaAvoidance(const win::RegKey_t& areas, const std::string& name, const geo::Box_t& box)
{
    (void)AvoidWriteArea(areas, name, box);
}

void ReadRoadAvoidances(const win::RegKey_t& roads, std::vector<RoadAvoidance_t>& out)
{
    out = *ReadRoadAvoidancesShared(roads);
}

std::shared_ptr<const std::vector<RoadAvoidance_t>> ReadRoadAvoidancesShared(const win::RegKey_t& roads)
{
    return AvoidReadShared<RoadAvoidance_t>(roads, [](const auto& item) { return AvoidReadRoad(item); }, nullptr, kAvoidRoadDepth);
}

std::shared_ptr<const std::vector<RoadAvoidance_t>> ReadRoadAvoidancesShared(const AvoidanceKeys_t& keys)
{
    return AvoidReadShared<RoadAvoidance_t>(keys.roads, [](const auto& item) { return AvoidReadRoad(item); }, &keys.stamp,
                                            kAvoidRoadDepth);
}

void WriteRoadAvoidance(const win::RegKey_t& roads, const RoadAvoidance_t& road,
                        const std::vector<geo::Position_t>& polyline, const std::vector<AvoidedLink_t>& links)
{
    (void)AvoidWriteRoad(roads, road, polyline, links);
}

void GetRoadAvoidanceNames(const win::RegKey_t& roads, std::vector<std::string>& out)
{
    out.clear();
    for (std::uint32_t i = 0; i < roads.CountSubKeys(); ++i)
        out.push_back(AvoidReadHead(win::RegKey_t::OpenSubKeyAt(roads, i)).name);
}

bool HasRoadAvoidance(const win::RegKey_t& roads, const std::string& name)
{
    return AvoidFindRoad(roads, name) < roads.CountSubKeys();
}

void DeleteRoadAvoidance(const win::RegKey_t& roads, const std::string& name)
{
    const std::uint32_t index = AvoidFindRoad(roads, name);
    glo::Assert(index < roads.CountSubKeys(), "RouteAvoidances", 186);
    roads.DeleteSubKeys(index);
}

void RenameRoadAvoidance(const win::RegKey_t& roads, const std::string& oldName, const std::string& newName)
{
    const std::uint32_t index = AvoidFindRoad(roads, oldName);
    if (index >= roads.CountSubKeys()) return;
    AvoidSet<std::string>(win::RegKey_t::OpenSubKeyAt(roads, index), "Name", newName);
}

void RenameRoadAvoidanceAt(const win::RegKey_t& roads, std::uint32_t index, const std::string& newName)
{
    AvoidSet<std::string>(win::RegKey_t::OpenSubKeyAt(roads, index), "Name", newName);
}

void SaveRouteAvoidances(const win::RegKey_t& areas, const win::RegKey_t& roads, const std::vector<AreaAvoidance_t>& areaSet,
                         const std::vector<RoadAvoidance_t>& roadSet)
{
    win::RegBatch_t batch(areas);
    for (std::uint32_t n = areas.CountSubKeys(); n > 0; --n) areas.DeleteSubKeys(n - 1);
    for (std::uint32_t n = roads.CountSubKeys(); n > 0; --n) roads.DeleteSubKeys(n - 1);
    std::vector<std::pair<std::string, AreaAvoidance_t>> savedAreas;
    std::vector<std::pair<std::string, RoadAvoidance_t>> savedRoads;
    for (const AreaAvoidance_t& area : areaSet)
        savedAreas.emplace_back(AvoidWriteArea(areas, area.name, area.box), AvoidStoredArea(area));
    for (const RoadAvoidance_t& road : roadSet)
        savedRoads.emplace_back(AvoidWriteRoad(roads, road, road.polyline, road.links), AvoidStoredRoad(road));
    batch.Commit();
    // The set just stored is what the next reads give, until the store changes again: the
    // calculations that follow take it without reading the store.
    try {
        const pal::Registry_t::Stamp_t areasStamp = areas.GetHandle().Store().ChangeStamp();
        const pal::Registry_t::Stamp_t roadsStamp = roads.GetHandle().Store().ChangeStamp();
        AvoidKept_t<AreaAvoidance_t>::Get().Keep(areas, areasStamp,
                                                 std::make_shared<const std::vector<AreaAvoidance_t>>(AvoidAsRead(std::move(savedAreas))));
        AvoidKept_t<RoadAvoidance_t>::Get().Keep(roads, roadsStamp,
                                                 std::make_shared<const std::vector<RoadAvoidance_t>>(AvoidAsRead(std::move(savedRoads))));
    } catch (const pal::RegistryError_t&) {
        // Nothing kept: the next read takes the set from the store.
    }
}

} // namespace app
