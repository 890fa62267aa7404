// MPL_Map.cpp - opening a map, its state, its queries and its searches.

#include "mpl/MPL_Map.h"

#include "geo/GEO_Polyline.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Locale.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/queries/MDB_RouteGraph.h"
#include "pal/PAL_CodePage.h"
#include "tdb/TDB_ProductDir.h"

#include <cstring>
#include <memory>
#include <utility>

namespace mpl {

namespace {

constexpr std::int32_t kMplEmptyLatitude = static_cast<std::int32_t>(0xBFFFFFFFu);
constexpr int kMplLabelCapacity = 151;

// Engine criteria index (points, lines, areas) of a kind.
int MplCriteriaIndex(ObjectKind_t kind)
{
    switch (kind) {
    case ObjectKind_t::kPoints: return MDB_KIND_POINTS;
    case ObjectKind_t::kLines: return MDB_KIND_LINES;
    case ObjectKind_t::kAreas: return MDB_KIND_AREAS;
    }
    return MDB_KIND_POINTS;
}

geo::Box_t MplBoxOf(const MDB_box_type& box)
{
    return geo::Box_t(box.north, box.south, box.east, box.west);
}

MDB_box_type MplEngineBox(const geo::Box_t& box)
{
    return MDB_box_type{box.North(), box.East(), box.South(), box.West()};
}

// The locale of a code page; the last one a thread asked for is kept (the table of locales is
// never shrunk, so the reference stays valid), which spares opening maps the table's lock.
const std::locale& MplLocaleOf(std::uint16_t codePage)
{
    thread_local std::uint16_t lastCodePage = 0;
    thread_local const std::locale* last = nullptr;
    if (last == nullptr || lastCodePage != codePage) {
        last = &glo::MakeLocale(std::string(), std::string(), codePage);
        lastCodePage = codePage;
    }
    return *last;
}

bool MplLevelUsable(const MDB_tre_info_type& tre, int level)
{
    return level >= 0 && level < MDB_LEVELS && ((tre.hidden_mask >> level) & 1) == 0;
}

} // namespace

Map_t::Map_t()
{
    MDB_init_map_rec(&record_);
}

Map_t::Map_t(const Map_t& other) : mapKey_(other.mapKey_), locale_(other.locale_), imagePath_(other.imagePath_)
{
    MDB_init_map_rec(&record_);
    MDB_copy_map_rec(&record_, &other.record_);
}

Map_t& Map_t::operator=(const Map_t& other)
{
    if (this != &other) CopyRecordFrom(other);
    return *this;
}

Map_t::~Map_t()
{
    Close();
}

void Map_t::CopyRecordFrom(const Map_t& source)
{
    mapKey_ = source.mapKey_;
    Close();
    MDB_copy_map_rec(&record_, &source.record_);
    locale_ = source.locale_;
    imagePath_ = source.imagePath_;
}

void Map_t::Open(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name)
{
    OpenNamed(mapKey, image, name, nullptr);
}

void Map_t::OpenWithSort(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name,
                         const std::string& sortName)
{
    OpenNamed(mapKey, image, name, &sortName);
}

Map_t Map_t::OpenFromImage(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name)
{
    Map_t map;
    map.Open(mapKey, image, name);
    return map;
}

void Map_t::OpenNamed(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name,
                      const std::string* sortName)
{
    Close();
    mapKey_ = mapKey;
    // Map and sort-table names become file names inside the image: plain names only.
    int status = MDB_BAD_DATA;
    if (image.IsValid() && IsPlainName(name, 10) && (!sortName || IsPlainName(*sortName, 10))) {
        try {
            status = MDB_open_map(&record_, name.c_str(), sortName ? sortName->c_str() : nullptr,
                                  image.EngineLocation());
        } catch (...) {
            MDB_close_map(&record_);
            throw;
        }
    }
    if (status != MDB_OK) {
        MDB_close_map(&record_);
        std::string context = "Image: " + image.GetImageName() + "\nMap: " + name + "\n";
        if (sortName) context += "Sort: " + *sortName + "\n";
        throw MdbException_t(__FILE__, __LINE__, status, context);
    }
    imagePath_ = image.GetPath();
    const std::uint16_t codePage = GetCodePage();
    try {
        locale_ = MplLocaleOf(codePage);
    } catch (const glo::Exception_t&) {
        locale_ = std::locale();
    }
    for (MDB_criteria_type& criteria : record_.query.kind_criteria) criteria.mode = 1;
}

void Map_t::Close()
{
    if (IsOpen() || record_.map_id != 0) MDB_close_map(&record_);
    mapInfo_.Reset();
    labels_.clear();
    demTiles_.reset();
    pointIndex_.reset();
    pointIndexTried_ = false;
}

bool Map_t::IsOpen() const
{
    return record_.map_id != 0 && MDB_file_is_open(record_.tre.file);
}

bool Map_t::HasDem() const
{
    return IsOpen() && MDB_file_is_open(record_.dem.file);
}

void Map_t::AssertOpen(unsigned line) const
{
    glo::Assert(IsOpen(), __FILE__, line);
}

void Map_t::Check(int status, unsigned line, MdbCheck_t mode) const
{
    ThrowOnMdbError(status, __FILE__, line, mode, record_.map_id);
}

std::uint32_t Map_t::GetMapId() const
{
    AssertOpen(__LINE__);
    return record_.map_id;
}

const std::locale& Map_t::GetLocale() const
{
    AssertOpen(__LINE__);
    return locale_;
}

std::uint16_t Map_t::GetCodePage() const
{
    return record_.lbl.code_page != 0 ? record_.lbl.code_page : 1252;
}

geo::Box_t Map_t::GetBoundingBox() const
{
    AssertOpen(__LINE__);
    return MplBoxOf(record_.box);
}

std::uint8_t Map_t::CoarsestLevelBits() const
{
    AssertOpen(__LINE__);
    const MDB_tre_info_type& tre = record_.tre;
    for (int level = tre.highest_level; level >= tre.lowest_level; --level)
        if (MplLevelUsable(tre, level)) return tre.select_bits[level];
    throw glo::Assert_t(__FILE__, __LINE__);
}

std::uint8_t Map_t::FinestLevelBits() const
{
    AssertOpen(__LINE__);
    const MDB_tre_info_type& tre = record_.tre;
    for (int level = tre.lowest_level; level <= tre.highest_level; ++level)
        if (MplLevelUsable(tre, level)) return tre.select_bits[level];
    throw glo::Assert_t(__FILE__, __LINE__);
}

const MDB_map_info_type& Map_t::MapInfo()
{
    AssertOpen(__LINE__);
    if (!mapInfo_.IsSet()) {
        MDB_map_info_type info;
        Check(MDB_get_map_info(&record_, &info, 0, nullptr), __LINE__, MdbCheck_t::kStrict);
        mapInfo_.Assign(info);
    }
    return mapInfo_.Get();
}

bool Map_t::StreetBeforeNumber()
{
    return (MapInfo().flags & 0x1000) != 0;
}

bool Map_t::IsRoutable() const
{
    AssertOpen(__LINE__);
    return MDB_file_is_open(record_.nod.file);
}

std::uint8_t Map_t::OpenRouting(const tdb::ProductDir_t* products) const
{
    AssertOpen(__LINE__);
    std::uint8_t bits = 0;
    try {
        const tdb::ProductDir_t& directory = products != nullptr ? *products : tdb::ProductDir_t::Instance();
        if (const tdb::Product_t* product = directory.FindProduct(mapKey_)) bits = product->GetRoutingSizeExponent();
    } catch (const glo::Exception_t&) {
        // Without a catalogue the map's own routing data decides.
    }
    MDB_rte_map_type slot;
    ThrowOnMdbError(MDB_open_route_map(const_cast<MDB_map_type*>(&record_), &slot, false, false), __FILE__,
                    __LINE__, MdbCheck_t::kStrict, 0);
    // The route search takes a map only when its node id range lies below 2 to the bits.
    const MDB_nod_info_type& nod = slot.map->nod;
    const std::uint64_t ids = std::uint64_t{nod.node_length} >> (nod.node_shift & 31);
    while (bits < 31 && (std::uint64_t{1} << bits) <= ids) ++bits;
    return bits;
}

std::uint8_t Map_t::GetLevelBits() const
{
    AssertOpen(__LINE__);
    const std::uint8_t level = record_.query.level;
    return level < MDB_LEVELS ? record_.tre.select_bits[level] : 0;
}

std::uint8_t Map_t::SelectLevel(std::uint8_t bits, std::int16_t offset)
{
    AssertOpen(__LINE__);
    MDB_select_level(&record_, bits, offset);
    return record_.query.level;
}

geo::Box_t Map_t::GetQueryArea() const
{
    return MplBoxOf(record_.query.box);
}

void Map_t::SetQueryArea(const geo::Box_t& box)
{
    if (!IsOpen()) return;
    record_.query.box = MplEngineBox(box);
    record_.query.secondary = *MDB_empty_box();
}

void Map_t::SetQueryAreaFrom(const geo::Circle_t& circle)
{
    SetQueryArea(geo::Box_t(circle));
}

glo::Optional_t<geo::Box_t> Map_t::GetSecondaryQueryArea() const
{
    const MDB_box_type& s = record_.query.secondary;
    if (s.north == kMplEmptyLatitude || s.south == kMplEmptyLatitude) return {};
    return MplBoxOf(s);
}

void Map_t::SetSecondaryQueryArea(const glo::Optional_t<geo::Box_t>& box)
{
    if (!IsOpen()) return;
    record_.query.secondary = box.IsSet() ? MplEngineBox(box.Get()) : *MDB_empty_box();
}

TypeFilter_t Map_t::GetTypeFilter(ObjectKind_t kind) const
{
    const MDB_criteria_type& c = record_.query.kind_criteria[MplCriteriaIndex(kind)];
    TypeFilter_t filter;
    filter.mode = c.mode;
    filter.types = c.types;
    return filter;
}

void Map_t::SetTypeFilter(ObjectKind_t kind, const TypeFilter_t& filter)
{
    if (!IsOpen()) return;
    MDB_criteria_type& c = record_.query.kind_criteria[MplCriteriaIndex(kind)];
    c.mode = filter.mode;
    c.types = filter.types;
}

// --- feature queries

bool Map_t::FindAreaAt(const MDB_position_type& position, Area_t& area)
{
    if (!IsOpen()) return false;
    MDB_position_type at = position;
    const int status = MDB_find_area_at_pos(&record_, &at, &area.area, kFullDetail, &area.info);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status == MDB_OK;
}

Point_t Map_t::GetPoint(std::uint32_t id)
{
    AssertOpen(__LINE__);
    Point_t point;
    point.point.subdivision = static_cast<std::uint16_t>(id >> 16);
    point.point.index = static_cast<std::uint16_t>(id);
    Check(MDB_point_get(&record_, &point.point, &point.info), __LINE__, MdbCheck_t::kStrict);
    return point;
}

Line_t Map_t::GetLine(std::uint32_t id)
{
    AssertOpen(__LINE__);
    Line_t line;
    line.line.shape.subdivision = static_cast<std::uint16_t>(id >> 16);
    line.line.shape.index = static_cast<std::uint16_t>(id);
    Check(MDB_line_get(&record_, &line.line, kFullDetail, &line.info), __LINE__, MdbCheck_t::kStrict);
    return line;
}

Area_t Map_t::GetArea(std::uint32_t id)
{
    AssertOpen(__LINE__);
    Area_t area;
    area.area.subdivision = static_cast<std::uint16_t>(id >> 16);
    area.area.index = static_cast<std::uint16_t>(id);
    Check(MDB_area_get(&record_, &area.area, 0x102, &area.info), __LINE__, MdbCheck_t::kStrict);
    return area;
}

bool Map_t::FindNearestPoints(const MDB_position_type& position, std::vector<MDB_near_point_type>& results, int n)
{
    if (!IsOpen() || n <= 0) return false;
    results.assign(static_cast<std::size_t>(n), MDB_near_point_type());
    MDB_point_type point;
    MDB_position_type at = position;
    const int status = MDB_nearest_points(&record_, &at, &point, results.data(), n, nullptr);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    std::size_t used = 0;
    while (used < results.size() && results[used].id != 0) ++used;
    results.resize(used);
    return status == MDB_OK && used != 0;
}

bool Map_t::HasLineTypes()
{
    AssertOpen(__LINE__);
    std::vector<std::uint16_t> types(320);
    std::vector<std::uint32_t> masks(320);
    std::uint16_t count = 0, classCount = 0;
    const int status = MDB_list_line_types(&record_, types.data(), 320, &count, masks.data(), nullptr, 0, &classCount);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status == MDB_OK && count != 0;
}

bool Map_t::HasPointTypes()
{
    AssertOpen(__LINE__);
    std::vector<std::uint16_t> types(512);
    std::vector<std::uint32_t> masks(512);
    std::uint16_t count = 0, classCount = 0;
    const int status =
        MDB_list_point_types(&record_, types.data(), 512, &count, masks.data(), nullptr, 0, &classCount);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status == MDB_OK && count != 0;
}

std::string Map_t::GetLabel(std::uint32_t labelId, std::uint32_t flags)
{
    AssertOpen(__LINE__);
    const auto key = std::make_pair(labelId, flags);
    const auto hit = labels_.find(key);
    if (hit != labels_.end()) return hit->second;
    std::uint32_t object = labelId;
    std::string result;
    Check(AppendLabel(&object, MDB_LBL_KIND_OFFSET, flags, result), __LINE__, MdbCheck_t::kEndAllowed);
    labels_.emplace(key, result);
    return result;
}

std::string Map_t::GetPointLabel(const MDB_point_type& point, std::uint32_t flags)
{
    std::string text;
    AppendPointLabel(point, flags, text);
    return text;
}

std::size_t Map_t::AppendPointLabel(const MDB_point_type& point, std::uint32_t flags, std::string& text)
{
    AssertOpen(__LINE__);
    MDB_point_type object = point;
    const std::size_t before = text.size();
    Check(AppendLabel(&object, MDB_LBL_KIND_POINT, flags, text), __LINE__, MdbCheck_t::kEndAllowed);
    return text.size() - before;
}

std::vector<std::size_t> Map_t::AppendPointLabels(std::vector<MDB_point_type> points, std::uint32_t flags, std::string& text,
                                                  const std::function<bool()>& stop)
{
    AssertOpen(__LINE__);
    std::vector<std::size_t> starts;
    if (points.empty()) return starts;
    starts.reserve(points.size());
    char label[kMplLabelCapacity + 1];
    int failed = MDB_OK;
    if (stop && stop()) return starts;
    MDB_read_point_labels(&record_, points.data(), points.size(), label, sizeof label, flags, [&](std::size_t, int status) {
        if (status != MDB_OK && status != MDB_NOT_FOUND && status != MDB_STOPPED) {
            failed = status;
            return false;
        }
        starts.push_back(text.size());
        if (status == MDB_OK) AppendCut(label, flags, text);
        text.push_back('\0');
        return starts.size() == points.size() || !stop || !stop();
    });
    Check(failed, __LINE__, MdbCheck_t::kEndAllowed);
    return starts;
}

int Map_t::AppendLabel(void* object, int kind, std::uint32_t flags, std::string& text)
{
    // Read straight into a buffer the engine takes as its own (one of its working size) and cut
    // to the capacity here.
    char label[kMplLabelCapacity + 1];
    const int status = MDB_read_label(&record_, object, kind, label, sizeof label, flags);
    if (status == MDB_OK) AppendCut(label, flags, text);
    return status;
}

void Map_t::AppendCut(const char* label, std::uint32_t flags, std::string& text)
{
    std::size_t length = std::strlen(label);
    if (length >= std::size_t{kMplLabelCapacity}) {
        // UTF-8 at a character.
        constexpr std::size_t kRoom = kMplLabelCapacity - 1;
        length = (flags & MDB_LBLF_UI_TEXT) ? pal::Utf8CutLength(std::string_view(label, length), kRoom) : kRoom;
    }
    text.append(label, length);
}

// --- searches

void Map_t::PrepareWorkspace(Map_t& workspace, const Criteria_t& criteria, ObjectKind_t kind) const
{
    AssertOpen(__LINE__);
    workspace.CopyRecordFrom(*this);
    MDB_select_level(&workspace.record_, criteria.bits, 0);
    workspace.SetQueryArea(criteria.box);
    workspace.SetTypeFilter(kind, criteria.filter);
    MDB_reset_walk(&workspace.record_);
}

Map_t::PointSearch_t Map_t::SearchPoints(const Criteria_t& criteria)
{
    return PointSearch_t(this, PointFirst_t(&Map_t::PointFirst), PointNext_t(&Map_t::PointNext), criteria);
}

Map_t::LineSearch_t Map_t::SearchLines(const Criteria_t& criteria)
{
    return LineSearch_t(this, LineFirst_t(&Map_t::LineFirst), LineNext_t(&Map_t::LineNext), criteria);
}

Map_t::AreaSearch_t Map_t::SearchAreas(const Criteria_t& criteria)
{
    return AreaSearch_t(this, AreaFirst_t(&Map_t::AreaFirst), AreaNext_t(&Map_t::AreaNext), criteria);
}

Map_t::NrstAreaSearch_t Map_t::NearestAreaSearch(const NrstCriteria_t& criteria)
{
    return NrstAreaSearch_t(this, NrstAreaFirst_t(&Map_t::NearestAreaFirst), NrstAreaNext_t(&Map_t::NearestAreaNext),
                            criteria);
}

// A first result: a new object, or null when the search found nothing. Statuses 3 and 4 end
// the search; any other failure throws.
#define MPL_SEARCH_FIRST(Result, call)                                          \
    auto result = std::make_unique<Result>();                                   \
    const int status = (call);                                                  \
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, record_.map_id); \
    if (status != MDB_OK) return nullptr;                                       \
    return result.release()

// The next result, read in place over the current one (its vectors keep their room); at the
// end the result is deleted and null left. A failure throws; the current result then holds
// whatever the engine had read of the next and the search is over.
#define MPL_SEARCH_NEXT(call)                                                   \
    const int status = (call);                                                  \
    if (status == MDB_OK) return;                                               \
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, record_.map_id); \
    delete current;                                                             \
    current = nullptr

Point_t* Map_t::PointFirst(Map_t& workspace, const Criteria_t& criteria)
{
    PrepareWorkspace(workspace, criteria, ObjectKind_t::kPoints);
    MPL_SEARCH_FIRST(Point_t, MDB_point_first(&workspace.record_, &result->point, &result->info));
}

void Map_t::PointNext(Point_t*& current, Map_t& workspace)
{
    MPL_SEARCH_NEXT(MDB_point_next(&workspace.record_, &current->point, &current->info));
}

Line_t* Map_t::LineFirst(Map_t& workspace, const Criteria_t& criteria)
{
    PrepareWorkspace(workspace, criteria, ObjectKind_t::kLines);
    MPL_SEARCH_FIRST(Line_t, MDB_line_first(&workspace.record_, &result->line, kFullDetail, &result->info));
}

void Map_t::LineNext(Line_t*& current, Map_t& workspace)
{
    MPL_SEARCH_NEXT(MDB_line_next(&workspace.record_, &current->line, kFullDetail, &current->info));
}

Area_t* Map_t::AreaFirst(Map_t& workspace, const Criteria_t& criteria)
{
    PrepareWorkspace(workspace, criteria, ObjectKind_t::kAreas);
    MPL_SEARCH_FIRST(Area_t, MDB_area_first(&workspace.record_, &result->area, kFullDetail, &result->info));
}

void Map_t::AreaNext(Area_t*& current, Map_t& workspace)
{
    MPL_SEARCH_NEXT(MDB_area_next(&workspace.record_, &current->area, kFullDetail, &current->info));
}

Area_t* Map_t::NearestAreaFirst(NrstWorkspace_t& workspace, const NrstCriteria_t& criteria)
{
    PrepareWorkspace(workspace.map, criteria.criteria, ObjectKind_t::kAreas);
    workspace.position = criteria.position;
    MPL_SEARCH_FIRST(Area_t, MDB_nrst_area_first(&workspace.map.record_, &workspace.position, &result->area,
                                                 kFullDetail, &result->info));
}

void Map_t::NearestAreaNext(Area_t*& current, NrstWorkspace_t& workspace)
{
    MPL_SEARCH_NEXT(MDB_nrst_area_next(&workspace.map.record_, &workspace.position, &current->area, kFullDetail,
                                       &current->info));
}

#undef MPL_SEARCH_FIRST
#undef MPL_SEARCH_NEXT

// --- state saver

MapStateSaver_t::MapStateSaver_t(Map_t& map)
    : map_(map), bits_(map.GetLevelBits()), area_(map.GetQueryArea()), secondary_(map.GetSecondaryQueryArea()),
      areas_(map.GetTypeFilter(ObjectKind_t::kAreas)), lines_(map.GetTypeFilter(ObjectKind_t::kLines)),
      points_(map.GetTypeFilter(ObjectKind_t::kPoints))
{
}

MapStateSaver_t::~MapStateSaver_t()
{
    if (map_.IsOpen()) MDB_select_level(map_.Record(), bits_, 0);
    map_.SetQueryArea(area_);
    map_.SetSecondaryQueryArea(secondary_);
    map_.SetTypeFilter(ObjectKind_t::kAreas, areas_);
    map_.SetTypeFilter(ObjectKind_t::kLines, lines_);
    map_.SetTypeFilter(ObjectKind_t::kPoints, points_);
}

void MapStateSaver_t::SetLineFilter(const TypeFilter_t& filter)
{
    map_.SetTypeFilter(ObjectKind_t::kLines, filter);
}

// --- static type choices

namespace {

TypeFilter_t MplFilterOf(std::initializer_list<std::pair<const std::uint16_t, std::uint32_t>> entries)
{
    TypeFilter_t filter;
    filter.mode = 1;
    filter.types = entries;
    return filter;
}

} // namespace

const TypeFilter_t& BoundaryAreaCriteria()
{
    static const TypeFilter_t filter = MplFilterOf({{0x4A, TypeFilter_t::kAllSubtypes}, {0x8D, 1}});
    return filter;
}

const TypeFilter_t& BackgroundAreaCriteria()
{
    static const TypeFilter_t filter = MplFilterOf({{0x4B, TypeFilter_t::kAllSubtypes}, {0x8D, 2}});
    return filter;
}

const TypeFilter_t& ProfileTypesCriteria()
{
    static const TypeFilter_t filter = MplFilterOf(
        {{0x20, TypeFilter_t::kAllSubtypes}, {0x21, TypeFilter_t::kAllSubtypes}, {0x22, TypeFilter_t::kAllSubtypes},
         {0x49, 7}});
    return filter;
}

const TypeFilter_t& RoadTypesCriteria()
{
    static const TypeFilter_t filter = [] {
        TypeFilter_t f;
        f.mode = 1;
        for (std::uint16_t type = 1; type <= 13; ++type) f.types[type] = TypeFilter_t::kAllSubtypes;
        f.types[0x114] = TypeFilter_t::kAllSubtypes;
        return f;
    }();
    return filter;
}

} // namespace mpl
