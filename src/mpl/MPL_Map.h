#ifndef MPL_MAP_H
#define MPL_MAP_H
// MPL_Map.h - one opened map: the engine's per-map record with its query state behind methods,
// every engine status checked, the searches of the map as iterators over private copies.
//
// A Map_t is used by one thread at a time. Work on another thread goes through a copy, which
// reads the same files (own positions and buffers) and has a query state of its own.

#include "geo/GEO_Box.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_SearchIter.h"
#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/queries/MDB_PointIndex.h"
#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mapengine/queries/MDB_AddrPos.h"
#include "mapengine/queries/MDB_JpAddr.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_MapInfo.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_TideStation.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace geo {
class Circle_t;
class Position_t;
}
namespace tdb {
class ProductDir_t;
}

namespace mpl {

// The type choice of one object kind: mode 1 lists the wanted types, each with its subtype
// mask (bit n: subtype n; kAllSubtypes: every one); an empty list wants every type.
struct TypeFilter_t {
    static constexpr std::uint32_t kAllSubtypes = 0xFFFFFFFFu;
    std::uint32_t mode = 0;
    std::map<std::uint16_t, std::uint32_t> types;
    bool operator==(const TypeFilter_t& o) const { return mode == o.mode && types == o.types; }
};

enum class ObjectKind_t : int { kPoints = 0, kLines = 1, kAreas = 2 };

// What a search of a rectangle looks for: the level by its resolution, the rectangle and the
// types.
struct Criteria_t {
    std::uint8_t bits = 24;
    geo::Box_t box;
    TypeFilter_t filter;
};

struct Point_t {
    MDB_point_type point;
    MDB_obj_info_type info;
    std::uint32_t Id() const { return std::uint32_t(point.subdivision) << 16 | point.index; }
};
struct Line_t {
    MDB_line_type line;
    MDB_obj_info_type info;
    std::uint32_t Id() const { return std::uint32_t(line.shape.subdivision) << 16 | line.shape.index; }
};
struct Area_t {
    MDB_area_type area;
    MDB_obj_info_type info;
    std::uint32_t Id() const { return std::uint32_t(area.subdivision) << 16 | area.index; }
};

class Map_t;

// The map's own city search (the LBL city table): what is searched, the found city's number,
// the engine's workspace. Mode bits 0-1 both set: only names that begin with the searched
// text, the search ending at the first that does not.
struct MdbCityCriteria_t {
    std::string name;
    std::uint32_t mode = 3;
};
struct FoundMdbCity_t {
    std::uint16_t city = 0;
};
struct MdbCitySearch_t {
    MDB_city_search_type engine;
    int nameLength = 0;  // sort length of the searched name
    std::uint32_t mode = 3;
};

// The Japanese address tables searched by name (in the map's code page): the prefectures, the
// cities of a prefecture, the housing areas of a city. The criteria's numbers are the search
// mode (MDB_JPN_WRAP: at the table's end go on from its start) and the parent (the prefecture of
// a city search, the city of a housing-area search; none for prefectures). A result is the
// triple (parent, record number, display label of the record).
struct MdbJpnCriteria_t {
    std::string name;
    std::uint32_t mode = 0;
    std::uint32_t parent = 0;
};
using MdbJpnCityCriteria_t = MdbJpnCriteria_t;
using MdbJpnHousingAreaCriteria_t = MdbJpnCriteria_t;
using MdbJpnPrefectureCriteria_t = MdbJpnCriteria_t;
struct FoundMdbJpnPlace_t {
    std::uint32_t parent = 0;
    std::uint32_t number = 0;
    std::uint32_t display = 0;
    bool operator==(const FoundMdbJpnPlace_t& o) const { return parent == o.parent && number == o.number && display == o.display; }
};
using FoundMdbJpnCity_t = FoundMdbJpnPlace_t;
using FoundMdbJpnHousingArea_t = FoundMdbJpnPlace_t;
using FoundMdbJpnPrefecture_t = FoundMdbJpnPlace_t;
// The engine's workspace with its name buffer (151 characters and the end) and the searched
// name's sort length.
struct MdbJpnSearch_t {
    static constexpr int kNameCapacity = 151;
    MDB_jpn_search_type engine;
    char name[kNameCapacity + 1] = {};
    int nameLength = 0;
};
using MdbJpnCitySearch_t = MdbJpnSearch_t;
using MdbJpnHousingAreaSearch_t = MdbJpnSearch_t;
using MdbJpnPrefectureSearch_t = MdbJpnSearch_t;

// Bytes as lines of 16: the 4-digit hexadecimal offset and ": ", each byte as two hexadecimal
// digits and a blank (three blanks for a byte a short last line lacks), two blanks and the
// bytes as characters ('.' for one the locale does not print); each line ends in a line break.
std::string DumpBytes(const void* data, std::size_t size, const std::locale& locale);

// Whether two names compare equal in the map's sort order over the sort length of the shorter.
bool SortPrefixEqual(const MDB_srt_type* srt, const char* a, const char* b);

// The workspace of a nearest-area search: the private map and the position.
struct NrstWorkspace_t;
struct NrstCriteria_t {
    Criteria_t criteria;
    MDB_position_type position{0, 0};
};

class Map_t {
public:
    // Every decoded detail of an object (shape points included).
    static constexpr std::uint32_t kFullDetail = 0x101;

    Map_t();
    // The copy of an open map is open over the same files, with its own query state.
    Map_t(const Map_t& other);
    Map_t& operator=(const Map_t& other);
    virtual ~Map_t();

    // Opens the named map of the image. Failure throws MdbException_t naming the image and the
    // map (and the sort table); the map is then closed and the key kept.
    void Open(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name);
    void OpenWithSort(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name,
                      const std::string& sortName);
    static Map_t OpenFromImage(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name);
    void Close();

    bool IsOpen() const;
    bool HasDem() const;
    std::uint32_t GetMapKey() const noexcept { return mapKey_; }
    std::uint16_t GetProductId() const noexcept { return static_cast<std::uint16_t>(mapKey_ >> 16); }
    std::uint32_t GetMapId() const;
    const std::locale& GetLocale() const;
    std::uint16_t GetCodePage() const;
    geo::Box_t GetBoundingBox() const;
    std::uint8_t CoarsestLevelBits() const;
    std::uint8_t FinestLevelBits() const;
    const MDB_map_info_type& MapInfo();
    bool StreetBeforeNumber();
    // Routing data is present (the caller rules out products that are never routable).
    bool IsRoutable() const;
    // The routing resolution of this map: the bits of a node id within its map in a route
    // calculation. The product's routing-bits byte (none for a product the catalogue does not
    // list), raised until every node id of the map's routing data fits. MdbException_t when the
    // map has no routing data to prepare.
    std::uint8_t OpenRouting(const tdb::ProductDir_t* products = nullptr) const;

    // Query state; the setters do nothing on a closed map.
    std::uint8_t GetLevelBits() const;
    // Selects the level for the resolution (and the offset in levels); returns its number.
    std::uint8_t SelectLevel(std::uint8_t bits, std::int16_t offset = 0);
    geo::Box_t GetQueryArea() const;
    void SetQueryArea(const geo::Box_t& box);
    void SetQueryAreaFrom(const geo::Circle_t& circle);
    glo::Optional_t<geo::Box_t> GetSecondaryQueryArea() const;
    void SetSecondaryQueryArea(const glo::Optional_t<geo::Box_t>& box);
    TypeFilter_t GetTypeFilter(ObjectKind_t kind) const;
    void SetTypeFilter(ObjectKind_t kind, const TypeFilter_t& filter);

    // Feature queries.
    bool FindAreaAt(const MDB_position_type& position, Area_t& area);
    Point_t GetPoint(std::uint32_t id);
    Line_t GetLine(std::uint32_t id);
    Area_t GetArea(std::uint32_t id);
    // The n nearest points of the current level within the query area, nearest first; false
    // when there is none (or the map is closed).
    bool FindNearestPoints(const MDB_position_type& position, std::vector<MDB_near_point_type>& results,
                           int n);
    // The same among the points of the given type ranges (first and last type, every subtype;
    // none: the map's point filter) whose names contain a text (upper-cased in the map's locale;
    // empty: any name). The map's point filter is left as it was.
    bool FindNearestPoints(const MDB_position_type& position, std::vector<MDB_near_point_type>& results, int n,
                           const std::vector<std::pair<std::uint16_t, std::uint16_t>>& typeRanges,
                           const std::string& name);
    // The in-memory index of the finest level's points, built from the map's files the first
    // time it is asked for and kept until the map closes; null when the map is closed or its
    // points cannot be indexed (then the nearest searches scan the files).
    MDB_point_index_type* PointIndex();
    bool HasLineTypes();
    bool HasPointTypes();
    // The coded sign entries of a node link (at most 20, in the engine's order: numbers and
    // labels, destinations, further texts). MdbException_t on failure, status 3 for a link
    // without sign data.
    std::vector<std::uint32_t> RoadSigns(const MDB_node_link_rec_type& link);
    // The step of a routing node on a road (its place among the road's node links, counted
    // from the road's first step), read at the finest level. MdbException_t on failure, status 3
    // when the road has no node data or the node is not on it.
    std::uint16_t CountRoadLinks(std::uint32_t roadId, std::uint32_t nodeId);
    // The routing node at each step of a road from its first (-1 for a step that is none), in
    // one walk over the road's node data; empty when the road has none. MdbException_t when the
    // data cannot be read.
    std::vector<std::int32_t> RoadStepNodes(std::uint32_t roadId);
    // The node link records of a road whose steps lie between two steps (the first inclusive,
    // the second exclusive, either order), in the road's table order; empty when the road has
    // none there. Each record is as RoadSigns takes it, without the table's bytes.
    std::vector<MDB_node_link_rec_type> GetNodeLinks(std::uint32_t roadId, std::uint16_t a, std::uint16_t b);
    // Where a routing node lies on its road: the piece and point that hold it (pieces counted
    // in the road's direction, read at full detail), its position and the distance along the
    // road to it. MdbException_t on failure, status 3 when the road has no node data or the
    // node is not on it.
    MDB_node_info_type GetNodeInfo(std::uint32_t roadId, std::uint32_t nodeId);
    // The same for every routing node of a road at once, in one walk over its steps and one
    // over its points: node id and place, in step order (a node on the road twice: its first
    // step); empty when the road has no node data. MdbException_t when the road cannot be read.
    std::vector<MDB_node_info_type> RoadNodePlaces(std::uint32_t roadId);
    // The same from the road's steps as RoadStepNodes gave them.
    std::vector<MDB_node_info_type> RoadNodePlaces(std::uint32_t roadId, const std::vector<std::int32_t>& steps);
    // The text of a coded road-sign entry: kind 0 its number in hexadecimal digits, kinds 1 to 5
    // the label of its value (kinds 2 to 5 in their display form). MdbException_t on failure.
    std::string SignText(std::uint32_t entry);
    // The text of a label by its id (cached), and the label of a point. Labels are cut to 150
    // bytes; with MDB_LBLF_UI_TEXT (UTF-8) before the character that would not fit whole.
    std::string GetLabel(std::uint32_t labelId, std::uint32_t flags = 0);
    std::string GetPointLabel(const MDB_point_type& point, std::uint32_t flags = 0);
    // The label of a point as GetPointLabel gives it, added to the end of text; its length.
    std::size_t AppendPointLabel(const MDB_point_type& point, std::uint32_t flags, std::string& text);
    // The labels of many points in one batch, each as AppendPointLabel gives it, added to the end
    // of text each followed by a NUL; where each starts in text. A label that cannot be read
    // throws as AppendPointLabel does (those before it added). stop, when given, is asked before
    // each label: true ends the batch there (fewer starts than points).
    std::vector<std::size_t> AppendPointLabels(std::vector<MDB_point_type> points, std::uint32_t flags, std::string& text,
                                               const std::function<bool()>& stop = {});
    // An object's label read into buffer (of capacity bytes; a null buffer only fills in the
    // record's label id): kind as MDB_read_label takes it. MdbException_t for any status but 0,
    // naming the map, its image and the record's bytes.
    void ReadLabel(void* object, std::size_t size, int kind, char* buffer, int capacity, std::uint32_t flags);
    std::string ReadLabelText(void* object, std::size_t size, int kind, std::uint32_t flags);
    // A point's label (cached by label id and flags) with its label id, filled in first when the
    // record does not hold it. MdbException_t naming the point when it cannot be read.
    std::pair<std::string, std::uint32_t> GetLabelAndId(const MDB_point_type& point, std::uint32_t flags = 0);
    // The same for a line: its own label, or its road's (MDB_read_label's label flags choose
    // which of the road's names); MdbException_t naming the line's road.
    std::pair<std::string, std::uint32_t> GetLabelAndId(const MDB_line_type& line, std::uint32_t flags = 0);
    // The text of postal code number n (1-based) of the map's LBL table.
    std::string PostalCode(std::uint32_t number);
    // The region reference of city number n and the country reference of region number n, as
    // the LBL records hold them (22 bits). MdbException_t (status 3) outside the table.
    std::uint32_t GetCityRegion(std::uint32_t number);
    std::uint32_t GetRegionCountry(std::uint32_t number);
    // "number street", or "street number" for a map that writes the street first.
    std::string FormatAddress(const std::string& number, const std::string& street);

    // The nearest line of the current level within the query area, with up to candidates.size()
    // candidates (a line id of -1 ends them) and, when asked, the address details of the first;
    // false when there is none or the map is closed.
    bool NearestLine(const MDB_position_type& position, Line_t& line, std::vector<MDB_line_match_type>& candidates,
                     MDB_addr_pos_type* details = nullptr);
    // The address details of a nearest-line result.
    bool NearestLineInfo(Line_t& line, const MDB_line_match_type& match, MDB_addr_pos_type& details);
    // The position matched to the routable pieces of the road that match.net_road names.
    bool LineInfoAt(const MDB_position_type& position, Line_t& line, MDB_line_match_type& match);
    // A NET road record; glo::Assert_t for -1 or an id outside the road table.
    MDB_ulnk_hdr_type GetRoad(std::int32_t roadId);
    // The piece number of a line on its road (glo::OutOfRange_t above 0xFFFF).
    std::uint16_t LinkToLine(MDB_ulnk_hdr_type& road, std::uint32_t lineId);
    // The line that is piece `piece` of the road near a position (the 25 nearest lines of the
    // most detailed level), -1 when none is; the map's state is left as it was.
    std::int32_t FindLinkLine(std::int32_t roadId, const MDB_position_type& position, std::uint16_t piece);
    // The extended information of a point (its address in the map's order of street and
    // number), and the entries of its extended information.
    MDB_ext_point_info_type GetExtPointInfo(const MDB_point_type& point, std::uint32_t options);
    std::vector<MDB_ext_entry_iter_type> GetExtPointEntries(const MDB_point_type& point);
    // The sign texts of the next exit of the road ahead of a vehicle (heading in degrees), read
    // on a private copy of the map's record.
    bool DescribeRoadAt(const MDB_position_type& position, double headingDegrees, std::string& exits,
                        std::string& destinations, std::string& others, bool& ramp);
    // The road position of an address search result.
    bool AddressToRoadPos(const std::vector<MDB_nrst_adr_type>& addresses, MDB_addr_pos_type& out);
    // The Japanese address tables.
    MDB_jpn_place_type GetJpnCity(std::uint32_t number);
    MDB_jpn_place_type GetJpnPrefecture(std::uint32_t number);
    // (prefecture, city, housing area) of every housing area below the given ones (0: any), at
    // most limit of them: the tables are read no further than that.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> ListJpnAddressAreas(
        std::uint32_t prefecture, std::uint32_t city, std::uint32_t area,
        std::size_t limit = std::numeric_limits<std::size_t>::max());

    // Elevation data. DemTileCount selects the DEM level of the resolution (the first level
    // when none has it) over the map's tile table and answers false, selecting nothing, when
    // the map has no DEM or that level has no tiles.
    bool DemTileCount(std::uint8_t bits);
    // Fills a raster of the box from the DEM level DemTileCount selected: params says its size in
    // pixels, its mode and values (MDB_DEM_GRID_*: three values a pixel, differences and
    // elevation in 1/256 metre), and where its rows go (the row callback, with output as the
    // buffer of capacity values it hands them in). tileCount decoded tiles are kept while the
    // raster is made. The engine's status: 0, or 3 / 4 (nothing to make, stopped); any other
    // throws MdbException_t.
    struct DemTileParams_t {
        std::uint32_t width = 0, height = 0;
        std::uint8_t flags = 0;
        std::uint8_t mode = 0;  // 0 interpolate, 1 nearest for pixels of a grid step or more, 2 nearest
        bool kind1AsZero = false;
        MDB_dem_row_fn rowCallback = nullptr;
        void* rowUser = nullptr;
    };
    int ReadDemTile(std::uint32_t tileCount, const DemTileParams_t& params, const geo::Box_t& box, std::int32_t* output,
                    std::uint32_t capacity);
    // The elevation in metres at the position from the DEM level of the current map level;
    // empty without DEM data there.
    glo::Optional_t<double> GetElevation(const MDB_position_type& position);
    // The elevations of many positions at once, as GetElevation gives them (metres; NaN without
    // data), from whole decoded tiles that the map keeps (a few hundred) until it closes.
    void GetElevations(const MDB_position_type* positions, std::size_t count, float* metres);
    // Widens lowest and highest (1/256 metre; reset empties them first) to the elevation range of
    // the map's DEM levels that have tiles; false when the map has no DEM.
    bool DemElevationRange(glo::Optional_t<std::int32_t>& lowest, glo::Optional_t<std::int32_t>& highest,
                           bool reset);
    // Some level holds lines of the profile types or elevation points (type 99): an elevation
    // profile can be drawn. The map's level, rectangles and filters are left as they were.
    bool HasProfileData();

    // The tide station of a tide point (type 0x1D) by its point id, owned by the caller: by the
    // point's subtype a harmonic (0, 1), simplified (2) or IOS (6) station. It reads through this
    // map's record, which must stay open while the station lives. glo::Assert_t for another
    // point, a point without extended information or another subtype; MdbException_t when the
    // station's records cannot be read.
    std::unique_ptr<TideStation_t> MakeTideStation(std::uint32_t pointId);

    // Searches of a rectangle, each on a private copy of this map.
    using PointFirst_t = glo::GetFirst_t<Map_t, Point_t, Map_t, Criteria_t>;
    using PointNext_t = glo::GetNext_t<Map_t, Point_t, Map_t>;
    using PointSearch_t = glo::SearchRange_t<Point_t, Map_t, Criteria_t, PointFirst_t, PointNext_t>;
    using LineFirst_t = glo::GetFirst_t<Map_t, Line_t, Map_t, Criteria_t>;
    using LineNext_t = glo::GetNext_t<Map_t, Line_t, Map_t>;
    using LineSearch_t = glo::SearchRange_t<Line_t, Map_t, Criteria_t, LineFirst_t, LineNext_t>;
    using AreaFirst_t = glo::GetFirst_t<Map_t, Area_t, Map_t, Criteria_t>;
    using AreaNext_t = glo::GetNext_t<Map_t, Area_t, Map_t>;
    using AreaSearch_t = glo::SearchRange_t<Area_t, Map_t, Criteria_t, AreaFirst_t, AreaNext_t>;
    using NrstAreaFirst_t = glo::GetFirst_t<Map_t, Area_t, NrstWorkspace_t, NrstCriteria_t>;
    using NrstAreaNext_t = glo::GetNext_t<Map_t, Area_t, NrstWorkspace_t>;
    using NrstAreaSearch_t = glo::SearchRange_t<Area_t, NrstWorkspace_t, NrstCriteria_t, NrstAreaFirst_t, NrstAreaNext_t>;

    PointSearch_t SearchPoints(const Criteria_t& criteria);
    LineSearch_t SearchLines(const Criteria_t& criteria);
    AreaSearch_t SearchAreas(const Criteria_t& criteria);
    NrstAreaSearch_t NearestAreaSearch(const NrstCriteria_t& criteria);
    using CityFirst_t = glo::GetFirst_t<Map_t, FoundMdbCity_t, MdbCitySearch_t, MdbCityCriteria_t>;
    using CityNext_t = glo::GetNext_t<Map_t, FoundMdbCity_t, MdbCitySearch_t>;
    using CitySearch_t = glo::SearchRange_t<FoundMdbCity_t, MdbCitySearch_t, MdbCityCriteria_t, CityFirst_t, CityNext_t>;
    // The cities of the map's own table by name (name in the map's code page).
    CitySearch_t CitySearch(const MdbCityCriteria_t& criteria);
    FoundMdbCity_t* CityFirst(MdbCitySearch_t& workspace, const MdbCityCriteria_t& criteria);
    void CityNext(FoundMdbCity_t*& current, MdbCitySearch_t& workspace);
    // The text of the last city search that matched by name.
    const std::string& LastCitySearch() const noexcept { return lastCitySearch_; }

    // The Japanese address tables by name.
    using JpnFirst_t = glo::GetFirst_t<Map_t, FoundMdbJpnPlace_t, MdbJpnSearch_t, MdbJpnCriteria_t>;
    using JpnNext_t = glo::GetNext_t<Map_t, FoundMdbJpnPlace_t, MdbJpnSearch_t>;
    using JpnSearch_t = glo::SearchRange_t<FoundMdbJpnPlace_t, MdbJpnSearch_t, MdbJpnCriteria_t, JpnFirst_t, JpnNext_t>;
    JpnSearch_t JpnCitySearch(const MdbJpnCityCriteria_t& criteria);
    JpnSearch_t JpnHousingAreaSearch(const MdbJpnHousingAreaCriteria_t& criteria);
    JpnSearch_t JpnPrefectureSearch(const MdbJpnPrefectureCriteria_t& criteria);
    FoundMdbJpnCity_t* JpnCityFirst(MdbJpnCitySearch_t& workspace, const MdbJpnCityCriteria_t& criteria);
    void JpnCityNext(FoundMdbJpnCity_t*& current, MdbJpnCitySearch_t& workspace);
    FoundMdbJpnHousingArea_t* JpnHousingAreaFirst(MdbJpnHousingAreaSearch_t& workspace, const MdbJpnHousingAreaCriteria_t& criteria);
    void JpnHousingAreaNext(FoundMdbJpnHousingArea_t*& current, MdbJpnHousingAreaSearch_t& workspace);
    FoundMdbJpnPrefecture_t* JpnPrefectureFirst(MdbJpnPrefectureSearch_t& workspace, const MdbJpnPrefectureCriteria_t& criteria);
    void JpnPrefectureNext(FoundMdbJpnPrefecture_t*& current, MdbJpnPrefectureSearch_t& workspace);

    Point_t* PointFirst(Map_t& workspace, const Criteria_t& criteria);
    void PointNext(Point_t*& current, Map_t& workspace);
    Line_t* LineFirst(Map_t& workspace, const Criteria_t& criteria);
    void LineNext(Line_t*& current, Map_t& workspace);
    Area_t* AreaFirst(Map_t& workspace, const Criteria_t& criteria);
    void AreaNext(Area_t*& current, Map_t& workspace);
    Area_t* NearestAreaFirst(NrstWorkspace_t& workspace, const NrstCriteria_t& criteria);
    void NearestAreaNext(Area_t*& current, NrstWorkspace_t& workspace);

    // The engine record, for engine calls the library does not wrap.
    MDB_map_type* Record() noexcept { return &record_; }
    const MDB_map_type* Record() const noexcept { return &record_; }

private:
    void OpenNamed(std::uint32_t mapKey, const ImageLocation_t& image, const std::string& name,
                   const std::string* sortName);
    void AssertOpen(unsigned line) const;
    void CopyRecordFrom(const Map_t& source);
    // Prepares a private copy for a search: this map's files, the criteria's level, area, filter.
    void PrepareWorkspace(Map_t& workspace, const Criteria_t& criteria, ObjectKind_t kind) const;
    void Check(int status, unsigned line, MdbCheck_t mode) const;
    // The label of an object of a kind with its label id (label: the object's label field, read
    // in first when it is -1), cached by label id and flags.
    std::pair<std::string, std::uint32_t> LabelAndId(void* object, int kind, const std::int32_t& label, std::uint32_t flags);
    // An object's label (kind as MDB_read_label takes it) added to the end of text, cut to the
    // label capacity (150 bytes; UTF-8 before a character, never inside one); nothing is added
    // unless the engine's status, returned, is 0.
    int AppendLabel(void* object, int kind, std::uint32_t flags, std::string& text);
    // A label as the engine gave it added to the end of text, cut as AppendLabel says.
    static void AppendCut(const char* label, std::uint32_t flags, std::string& text);
    // MdbException_t of a failed label read, naming the map, its image and the record's bytes.
    [[noreturn]] void ThrowLabelError(int status, const void* object, std::size_t size, int kind) const;
    // One step of a Japanese table search: the engine's first or next step (kind 0 prefectures,
    // 1 cities, 2 housing areas), then the found record; false at the end.
    bool JpnStep(MdbJpnSearch_t& workspace, int kind, const MdbJpnCriteria_t* criteria, FoundMdbJpnPlace_t& found);
    FoundMdbJpnPlace_t* JpnFirst(MdbJpnSearch_t& workspace, int kind, const MdbJpnCriteria_t& criteria);
    void JpnNext(FoundMdbJpnPlace_t*& current, MdbJpnSearch_t& workspace, int kind);

    std::uint32_t mapKey_ = 0;
    MDB_map_type record_;
    std::locale locale_;
    glo::Optional_t<MDB_map_info_type> mapInfo_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> labels_;
    std::string lastCitySearch_;
    std::string imagePath_;  // of the image the map was opened from, for messages
    // The selected DEM level's tile table; only grown. The record points into it.
    std::vector<std::uint64_t> demTable_;
    // The DEM decode workspace: 512 values once a raster has been made; only grown.
    std::vector<std::int32_t> demWork_;
    // The decoded DEM tiles of GetElevations (made at its first use, emptied on closing).
    std::unique_ptr<MDB_dem_cache_type> demTiles_;
    // The point index (PointIndex), with whether it was tried since the map opened.
    std::unique_ptr<MDB_point_index_type> pointIndex_;
    bool pointIndexTried_ = false;
};

struct NrstWorkspace_t {
    Map_t map;
    MDB_position_type position{0, 0};
};

// Saves a map's level (by its resolution), both query rectangles and the three type filters,
// and puts them back when it ends. Must not outlive the map.
class MapStateSaver_t {
public:
    explicit MapStateSaver_t(Map_t& map);
    ~MapStateSaver_t();
    MapStateSaver_t(const MapStateSaver_t&) = delete;
    MapStateSaver_t& operator=(const MapStateSaver_t&) = delete;
    void SetLineFilter(const TypeFilter_t& filter);

private:
    Map_t& map_;
    std::uint8_t bits_;
    geo::Box_t area_;
    glo::Optional_t<geo::Box_t> secondary_;
    TypeFilter_t areas_, lines_, points_;
};

// Static type choices used across the program.
const TypeFilter_t& BoundaryAreaCriteria();
const TypeFilter_t& BackgroundAreaCriteria();
const TypeFilter_t& ProfileTypesCriteria();
const TypeFilter_t& RoadTypesCriteria();

} // namespace mpl

#endif
