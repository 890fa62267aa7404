// MPL_MapFind.cpp - the map's own place tables as the find dialogs read them: postal codes,
// the region and country references of cities and regions, point labels with their ids,
// addresses as the map writes them, and the city search over the LBL city table.

#include "mpl/MPL_Map.h"

#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Srt.h"

#include "geo/GEO_Polyline.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_MBString.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RoadAhead.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/network/MDB_ULine.h"
#include "mapengine/reading/MDB_Map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale>
#include <memory>

namespace mpl {

namespace {

// The 22-bit value at a byte of record n (1-based) of an LBL table: 3 outside the table.
int MplLblTableValue(MDB_map_type* map, int section, std::uint32_t n, std::uint32_t bytes, std::uint32_t at,
                     std::uint32_t* value)
{
    *value = 0;
    const MDB_lbl_section_type& sec = map->lbl.section[section];
    // Records count from 1, so number 0 is no record. The sign test stands before the cast because
    // a negative count would turn into a huge unsigned limit.
    if (n == 0 || sec.count <= 0 || n > static_cast<std::uint32_t>(sec.count)) return MDB_NOT_FOUND;
    std::uint8_t b[8] = {};
    // Widened to 64 bits before the multiplication so that it cannot wrap in 32. Record 3 of a
    // table with 5-byte records starts 10 bytes after the section's offset.
    const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (n - 1);
    if (MDB_file_read_at(map->lbl.file, pos, b, bytes) != MDB_OK) return MDB_BAD_DATA;
    *value = MDB_le24(b + at) & 0x3FFFFF;
    return MDB_OK;
}

} // namespace

// Writes 16 bytes a line as offset, hex cells and text. For 18 bytes the second line starts with
// "0010: ", shows two cells and fills the other 14 with three blanks apiece, so its text column
// lines up with the first line's.
std::string DumpBytes(const void* data, std::size_t size, const std::locale& locale)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    // Holds an offset of up to five hex digits with colon, blank and terminator; snprintf cuts a
    // longer one instead of overrunning the buffer.
    char cell[8];
    for (std::size_t line = 0; line < size; line += 16) {
        std::snprintf(cell, sizeof cell, "%04X: ", static_cast<unsigned>(line));
        out += cell;
        std::string text;
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i >= size) {
                out += "   ";
                continue;
            }
            std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
            out += cell;
            const char c = static_cast<char>(bytes[i]);
            // The locale overload of isprint takes a plain char, so bytes from 0x80 up need no
            // cast to unsigned char as they would with the C function.
            text += std::isprint(c, locale) ? c : '.';
        }
        out += "  " + text + "\n";
    }
    return out;
}

// The engine call does not receive size. It is passed on to the error report, which dumps that
// many bytes of object, so it must not exceed the record's real size.
void Map_t::ReadLabel(void* object, std::size_t size, int kind, char* buffer, int capacity, std::uint32_t flags)
{
    AssertOpen(__LINE__);
    const int status = MDB_read_label(&record_, object, kind, buffer, capacity, flags);
    if (status != MDB_OK) ThrowLabelError(status, object, size, kind);
}

// Does not return: it always ends in an exception. ReadLabel and ReadLabelText rely on that and
// have no failure path of their own after the call.
void Map_t::ThrowLabelError(int status, const void* object, std::size_t size, int kind) const
{
    std::string context = "Product id: " + std::to_string(mapKey_) + "\nMap id: " + std::to_string(record_.map_id) +
                          "\nImage: " + imagePath_ + "\nRecord type: " + std::to_string(kind) + "\nRecord:\n";
    context += DumpBytes(object, size, GetLocale());
    throw MdbException_t(__FILE__, __LINE__, status, context);
}

std::string Map_t::ReadLabelText(void* object, std::size_t size, int kind, std::uint32_t flags)
{
    AssertOpen(__LINE__);
    std::string text;
    // Every nonzero status throws here, an end status too, whereas LabelAndId checks the same call
    // with kEndAllowed.
    if (const int status = AppendLabel(object, kind, flags, text)) ThrowLabelError(status, object, size, kind);
    return text;
}

// Compares over the shorter of the two byte lengths, so the test is symmetric: either string may
// be the beginning of the other. Equality is decided by the map's sort table, not by plain bytes.
bool SortPrefixEqual(const MDB_srt_type* srt, const char* a, const char* b)
{
    const int n = std::min(MDB_lbl_bytelen(srt, a), MDB_lbl_bytelen(srt, b));
    return MDB_srt_strncmp(srt, a, b, n, 0) == 0;
}

// label must refer to the label field inside object, not to a copy: the engine call below can fill
// that field in, and the value is read again through the reference. The texts are cached in
// labels_, so a repeated label is not read twice.
std::pair<std::string, std::uint32_t> Map_t::LabelAndId(void* object, int kind, const std::int32_t& label, std::uint32_t flags)
{
    // -1 marks a label not yet known. The read with a null buffer of size 0 asks for no text; it
    // is made for what it leaves in object's label field.
    if (label == -1) {
        const int status = MDB_read_label(&record_, object, kind, nullptr, 0, flags);
        Check(status, __LINE__, MdbCheck_t::kEndAllowed);
        // Still no label: the text is empty and the id is -1 as unsigned, 0xFFFFFFFF, which
        // callers can tell from a real id.
        if (status != MDB_OK || label == -1) return {std::string(), static_cast<std::uint32_t>(label)};
    }
    const auto id = static_cast<std::uint32_t>(label);
    // The flags belong to the key because the same label read with other flags can give another
    // text.
    const auto key = std::make_pair(id, flags);
    const auto hit = labels_.find(key);
    if (hit != labels_.end()) return {hit->second, id};
    std::string result;
    Check(AppendLabel(object, kind, flags, result), __LINE__, MdbCheck_t::kEndAllowed);
    // Stored only after the check has passed, so a read that throws leaves no entry and is tried
    // again next time.
    labels_.emplace(key, result);
    return {result, id};
}

std::pair<std::string, std::uint32_t> Map_t::GetLabelAndId(const MDB_point_type& point, std::uint32_t flags)
{
    AssertOpen(__LINE__);
    // A working copy, since the engine may write the label into the record and the caller's point
    // is const. The handler below reports the label from this copy, so it shows a value filled in
    // before the failure.
    MDB_point_type object = point;
    try {
        return LabelAndId(&object, MDB_LBL_KIND_POINT, object.label, flags);
    } catch (MdbException_t& e) {
        e.AppendMessage("mpl::Map_t::GetLabelAndId\n");
        // The shift binds tighter than the bitwise or: subdivision 2 with index 5 gives 131077.
        e.AppendContext("Point id", std::to_string(std::uint32_t(point.subdivision) << 16 | point.index));
        e.AppendContext("Point lbl id", std::to_string(object.label));
        throw;
    }
}

std::pair<std::string, std::uint32_t> Map_t::GetLabelAndId(const MDB_line_type& line, std::uint32_t flags)
{
    AssertOpen(__LINE__);
    MDB_line_type object = line;
    try {
        return LabelAndId(&object, MDB_LBL_KIND_LINE, object.shape.label, flags);
    } catch (MdbException_t& e) {
        e.AppendMessage("mpl::Map_t::GetLabelAndId\n");
        e.AppendContext("Line feature link id", std::to_string(line.net_road));
        throw;
    }
}

std::string Map_t::PostalCode(std::uint32_t number)
{
    AssertOpen(__LINE__);
    try {
        // Two steps: the number leads to a label, the label to its text. Both stand inside the try
        // block so that a failure of either one carries the postal code's number.
        std::uint32_t label = 0;
        Check(MDB_get_postal_code(&record_, number, &label), __LINE__, MdbCheck_t::kStrict);
        return GetLabel(label, 0x800);
    } catch (MdbException_t& e) {
        e.AppendMessage("mpl::Map_t::PostalCode\n");
        e.AppendContext("PostalCodeId", std::to_string(number));
        throw;
    }
}

std::uint32_t Map_t::GetCityRegion(std::uint32_t number)
{
    AssertOpen(__LINE__);
    std::uint32_t value = 0;
    // Reads the first 5 bytes of the city record and takes the value from bytes 2 to 4. The strict
    // check turns number 0 or a number past the table into an exception instead of a value of 0.
    Check(MplLblTableValue(&record_, MDB_LBL_CITIES, number, 5, 2, &value), __LINE__, MdbCheck_t::kStrict);
    return value;
}

std::uint32_t Map_t::GetRegionCountry(std::uint32_t number)
{
    AssertOpen(__LINE__);
    std::uint32_t value = 0;
    // In a region record the value stands at the very start, so 3 bytes are enough.
    Check(MplLblTableValue(&record_, MDB_LBL_REGIONS, number, 3, 0, &value), __LINE__, MdbCheck_t::kStrict);
    return value;
}

std::string Map_t::FormatAddress(const std::string& number, const std::string& street)
{
    // "12" and "MAIN ST" give "MAIN ST 12" or "12 MAIN ST", depending on the map. The blank is
    // written even if one part is empty.
    return StreetBeforeNumber() ? street + " " + number : number + " " + street;
}

// --- lines, roads and points

MDB_point_index_type* Map_t::PointIndex()
{
    if (!IsOpen()) return nullptr;
    if (!pointIndexTried_) {
        // Set before the search, so the attempt is made once: after a failure later calls return
        // null at once instead of reading all the points again.
        pointIndexTried_ = true;
        Criteria_t all;
        all.bits = FinestLevelBits();
        all.box = GetBoundingBox();
        std::vector<MDB_point_type> points;
        try {
            for (const Point_t& p : SearchPoints(all)) points.push_back(p.point);
        } catch (const glo::Exception_t&) {
            // A map whose points cannot all be read is searched in its files, which report it.
            return nullptr;
        }
        auto index = std::make_unique<MDB_point_index_type>();
        // The index is kept only if the build succeeds; otherwise pointIndex_ stays as it was and
        // callers must be ready for null.
        if (MDB_point_index_build(points, index.get())) pointIndex_ = std::move(index);
    }
    return pointIndex_.get();
}

bool Map_t::FindNearestPoints(const MDB_position_type& position, std::vector<MDB_near_point_type>& results, int n,
                              const std::vector<std::pair<std::uint16_t, std::uint16_t>>& typeRanges,
                              const std::string& name)
{
    // Cleared before the early return, so a closed map or n of 0 leaves no results of an earlier
    // call behind.
    results.clear();
    if (!IsOpen() || n <= 0) return false;
    // The caller's point filter is set aside, because the type ranges are applied by replacing the
    // map's own filter for the length of the search.
    const TypeFilter_t kept = GetTypeFilter(ObjectKind_t::kPoints);
    if (!typeRanges.empty()) {
        TypeFilter_t filter;
        filter.mode = 1;
        // Both ends of a range are included: 10 to 12 adds three types. The counter has 32 bits
        // because a 16-bit one would wrap after 0xFFFF and never pass a range that ends there.
        for (const auto& [first, last] : typeRanges)
            for (std::uint32_t t = first; t <= last && t <= 0xFFFF; ++t)
                filter.types[static_cast<std::uint16_t>(t)] = TypeFilter_t::kAllSubtypes;
        SetTypeFilter(ObjectKind_t::kPoints, filter);
    }
    // The name compares with the labels as the map writes them: upper case, at most 63 bytes.
    char text[64] = {};
    // cond keeps a pointer to text, so both are declared outside the if block and live until the
    // engine call is done.
    MDB_point_cond_type cond;
    if (!name.empty()) {
        std::snprintf(text, sizeof text, "%s", glo::ToUpper(name, GetLocale()).c_str());
        cond.mode = 2;
        cond.name = text;
    }
    // The engine gets room for exactly n entries. Slots it leaves unused are recognised below by
    // their id of 0.
    results.assign(static_cast<std::size_t>(n), MDB_near_point_type());
    MDB_point_type point;
    MDB_position_type at = position;
    const int status = MDB_nearest_points(&record_, &at, &point, results.data(), n, name.empty() ? nullptr : &cond);
    // Put back before the status is checked, since Check may throw and would otherwise leave the
    // search's filter on the map.
    SetTypeFilter(ObjectKind_t::kPoints, kept);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    std::size_t used = 0;
    while (used < results.size() && results[used].id != 0) ++used;
    // Cut to the filled entries: with n of 10 and three points found, the caller gets three. An
    // empty list also makes the result false.
    results.resize(used);
    return status == MDB_OK && used != 0;
}

// The size of candidates on entry is the number of matches the engine may write; the vector is not
// resized here, so callers must size it first and mark its slots if they need to know which were
// filled.
bool Map_t::NearestLine(const MDB_position_type& position, Line_t& line, std::vector<MDB_line_match_type>& candidates,
                        MDB_addr_pos_type* details)
{
    if (!IsOpen()) return false;
    MDB_position_type at = position;
    const int status = MDB_nearest_line(&record_, &at, &line.line, kFullDetail, candidates.data(),
                                        static_cast<int>(candidates.size()), details);
    // An end status passes the check and becomes false, meaning no line was found; real errors
    // throw.
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status == MDB_OK;
}

bool Map_t::NearestLineInfo(Line_t& line, const MDB_line_match_type& match, MDB_addr_pos_type& details)
{
    if (!IsOpen()) return false;
    const int status = MDB_nearest_line_info(&record_, &line.line, kFullDetail, &match, &details);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status == MDB_OK;
}

bool Map_t::LineInfoAt(const MDB_position_type& position, Line_t& line, MDB_line_match_type& match)
{
    if (!IsOpen()) return false;
    MDB_position_type at = position;
    const int status = MDB_line_info_at_pos(&record_, &at, &line.line, kFullDetail, &match);
    Check(status, __LINE__, MdbCheck_t::kEndAllowed);
    return status == MDB_OK;
}

MDB_ulnk_hdr_type Map_t::GetRoad(std::int32_t roadId)
{
    AssertOpen(__LINE__);
    glo::Assert(roadId != -1, __FILE__, __LINE__);
    // The bit_roads section stands in when roads is empty, and the bounds check has to use the
    // shift and length of the section chosen here. With shift 1, road id 100 means offset 200,
    // which must lie below the length; the 64-bit shift keeps large ids from wrapping.
    const MDB_net_section_type& roads = record_.net.roads.length ? record_.net.roads : record_.net.bit_roads;
    // A road id is its record's offset in the section in units of the section's own shift (the
    // NET header's other shift belongs to the roads' address data).
    glo::Assert((std::uint64_t(std::uint32_t(roadId)) << (roads.shift & 31)) < roads.length, __FILE__, __LINE__);
    MDB_ulnk_hdr_type road;
    Check(MDB_road_get(&record_, roadId, &road), __LINE__, MdbCheck_t::kStrict);
    return road;
}

std::uint16_t Map_t::LinkToLine(MDB_ulnk_hdr_type& road, std::uint32_t lineId)
{
    AssertOpen(__LINE__);
    std::uint32_t piece = 0;
    Check(MDB_link_to_line(&record_, &road, lineId, &piece), __LINE__, MdbCheck_t::kStrict);
    // The result has 16 bits, so a larger piece number throws instead of being cut: 65537 would
    // otherwise come back as 1.
    if (piece > 0xFFFF) throw glo::OutOfRange_t(__FILE__, __LINE__, "road piece " + std::to_string(piece));
    return static_cast<std::uint16_t>(piece);
}

// Goes from a road and piece number back to the line: it collects up to 25 lines near the
// position, keeps those of the same road and asks the engine which piece each one is. Returns -1
// if none matches.
std::int32_t Map_t::FindLinkLine(std::int32_t roadId, const MDB_position_type& position, std::uint16_t piece)
{
    AssertOpen(__LINE__);
    // Must be constructed before the level and the query area are changed below, as it can save
    // only the state it finds.
    MapStateSaver_t saver(*this);
    SelectLevel(32);
    SetQueryAreaFrom(geo::Circle_t(geo::Position_t(position.lat, position.lon), 250));
    Line_t line;
    std::vector<MDB_line_match_type> candidates(25);
    // Marks the slots as unused; the loop below stops at the first one that NearestLine did not
    // overwrite.
    for (MDB_line_match_type& c : candidates) c.id = 0xFFFFFFFFu;
    if (!NearestLine(position, line, candidates)) return -1;
    for (const MDB_line_match_type& c : candidates) {
        if (c.id == 0xFFFFFFFFu) break;
        // This cheap comparison comes first, so the road record is read only for lines that name
        // the wanted road.
        if (c.net_road != roadId) continue;
        // Read anew for each candidate, because MDB_link_to_line takes the road by non-const
        // pointer and may change it.
        MDB_ulnk_hdr_type road = GetRoad(roadId);
        std::uint32_t at = 0;
        // A line that is no piece of the road answers 1: not this one.
        if (MDB_link_to_line(&record_, &road, c.id, &at) == MDB_OK && at == piece) return static_cast<std::int32_t>(c.id);
    }
    return -1;
}

MDB_ext_point_info_type Map_t::GetExtPointInfo(const MDB_point_type& point, std::uint32_t options)
{
    AssertOpen(__LINE__);
    MDB_ext_point_info_type info;
    const int status = MDB_get_ext_point_info(&record_, &info, &point, options);
    if (status != MDB_OK)
        throw MdbException_t(__FILE__, __LINE__, status,
                             "Map: " + std::to_string(record_.map_id) + "\nError getting extended point info.\nId: " +
                                 std::to_string(std::uint32_t(point.subdivision) << 16 | point.index) +
                                 " LblId: " + std::to_string(point.label) + " ExtId: " + std::to_string(point.info) +
                                 " Opts: " + std::to_string(options) + "\n");
    // The engine writes number, blank, street (blank, unit): a map of street-first addresses
    // gets street, blank, number (blank, unit).
    const std::size_t n = info.number_length, st = info.street_length, u = info.unit_length;
    // strnlen stays inside the array even if the text fills it without a terminator.
    const std::size_t length = strnlen(info.text, sizeof info.text);
    // Both parts must be present and lie wholly inside the text; if the lengths claim more than is
    // there, the engine's order is left as it is.
    if (n && st && n + 1 + st <= length && StreetBeforeNumber()) {
        const std::string text(info.text, length);
        // "12 MAIN ST B" has lengths 2 and 7: substr(3, 7) is "MAIN ST", then a blank and "12"
        // follow, and the rest from byte 10, " B", is added below to give "MAIN ST 12 B".
        std::string rebuilt = text.substr(n + 1, st) + " " + text.substr(0, n);
        // The unit is the rest of the line, with its blank ("DEPT B": the designator too).
        if (u && n + 1 + st < length) rebuilt += text.substr(n + 1 + st);
        std::snprintf(info.text, sizeof info.text, "%s", rebuilt.c_str());
    }
    // The length fields still hold the engine's values after a rebuild. They measure the parts,
    // not their order, so a reader must ask StreetBeforeNumber to find where each part starts.
    return info;
}

std::vector<MDB_ext_entry_iter_type> Map_t::GetExtPointEntries(const MDB_point_type& point)
{
    std::vector<MDB_ext_entry_iter_type> entries;
    // An info of -1 means that the point has no extended record, which is an ordinary empty result
    // and not an error.
    if (point.info == -1) return entries;
    const MDB_ext_point_info_type info = GetExtPointInfo(point, 0x804);
    MDB_ext_entry_iter_type it;
    // The iterator points at the local record, so info has to live as long as the loop runs.
    it.info = &info;
    for (int st = MDB_ext_entry_first(&record_, &it); st == MDB_OK; st = MDB_ext_entry_next(&record_, &it)) {
        entries.push_back(it);
        entries.back().info = nullptr;  // the information record does not outlive this call
    }
    return entries;
}

bool Map_t::DescribeRoadAt(const MDB_position_type& position, double headingDegrees, std::string& exits,
                           std::string& destinations, std::string& others, bool& ramp)
{
    AssertOpen(__LINE__);
    // A private record, so that drawing may go on beside on the map's own.
    Map_t work(*this);
    // A full turn becomes 256 steps, and the mask below wraps the result into one byte: 90 degrees
    // give 64, 360 give 256 and so 0, and -90 give -64, which becomes 192, the same as 270
    // degrees.
    const double turns = headingDegrees * 256.0 / 360.0;
    const long rounded = std::lround(turns);  // half away from zero
    const auto heading = static_cast<std::uint8_t>(rounded & 0xFF);
    char a[150] = {}, b[150] = {}, c[150] = {};
    MDB_position_type at = position;
    bool isRamp = false;
    // The buffers start out zeroed, so a text the engine does not write comes back as an empty
    // string. The outputs are set whether or not a road was found.
    const bool found = MDB_describe_road_at(work.Record(), &at, heading, a, sizeof a, b, sizeof b, c, sizeof c, "/", &isRamp);
    exits = a;
    destinations = b;
    others = c;
    ramp = isRamp;
    return found;
}

bool Map_t::AddressToRoadPos(const std::vector<MDB_nrst_adr_type>& addresses, MDB_addr_pos_type& out)
{
    AssertOpen(__LINE__);
    glo::Assert(!addresses.empty(), __FILE__, __LINE__);
    // Only the first address is used, as a copy the engine may write to. Any failure is reported
    // as false, without an exception.
    MDB_nrst_adr_type input = addresses.front();
    MDB_line_type line;
    return MDB_addr_to_road_pos(&record_, &line, kFullDetail, MDB_ADDR_MODE_ADDRESS, &input, &out) == MDB_OK;
}

MDB_jpn_place_type Map_t::GetJpnCity(std::uint32_t number)
{
    AssertOpen(__LINE__);
    MDB_jpn_place_type city;
    Check(MDB_jpn_city_get(&record_, number, &city), __LINE__, MdbCheck_t::kStrict);
    return city;
}

MDB_jpn_place_type Map_t::GetJpnPrefecture(std::uint32_t number)
{
    AssertOpen(__LINE__);
    MDB_jpn_place_type prefecture;
    Check(MDB_jpn_pref_get(&record_, number, &prefecture), __LINE__, MdbCheck_t::kStrict);
    return prefecture;
}

// Lists triples of prefecture, city and area, with 0 as a wildcard that also covers the levels
// below it: prefecture 0 walks all prefectures whatever city and area say, and city 0 ignores
// area. The list stops growing at limit.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> Map_t::ListJpnAddressAreas(std::uint32_t prefecture,
                                                                                               std::uint32_t city,
                                                                                               std::uint32_t area,
                                                                                               std::size_t limit)
{
    AssertOpen(__LINE__);
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> out;
    const auto full = [&] { return out.size() >= limit; };
    const auto areasOf = [&](std::uint32_t p, std::uint32_t c) {
        const MDB_jpn_place_type r = GetJpnCity(c);
        // A first child of 0 means there are no children, and the test against 0 skips the loop
        // then; with first 4 and last 6 the areas 4, 5 and 6 are added.
        for (std::uint32_t x = r.first_child; x != 0 && x <= r.last_child && !full(); ++x) out.emplace_back(p, c, x);
    };
    const auto citiesOf = [&](std::uint32_t p) {
        const MDB_jpn_place_type r = GetJpnPrefecture(p);
        for (std::uint32_t y = r.first_child; y != 0 && y <= r.last_child && !full(); ++y) areasOf(p, y);
    };
    if (limit == 0) return out;
    if (prefecture == 0) {
        const MDB_lbl_section_type& sec = record_.lbl.section[MDB_LBL_PREFECTURES];
        // The count comes from the section's size; a record size of 0 gives no prefectures instead
        // of a division by zero.
        const std::uint32_t count = sec.rec_size ? sec.length / sec.rec_size : 0;
        for (std::uint32_t p = 1; p <= count && !full(); ++p) citiesOf(p);
    } else if (city == 0) {
        citiesOf(prefecture);
    } else if (area == 0) {
        areasOf(prefecture, city);
    } else {
        // A full triple is returned as given, without looking it up in the tables.
        out.emplace_back(prefecture, city, area);
    }
    return out;
}

// --- the city search

Map_t::CitySearch_t Map_t::CitySearch(const MdbCityCriteria_t& criteria)
{
    return CitySearch_t(this, CityFirst_t(&Map_t::CityFirst), CityNext_t(&Map_t::CityNext), criteria);
}

FoundMdbCity_t* Map_t::CityFirst(MdbCitySearch_t& workspace, const MdbCityCriteria_t& criteria)
{
    AssertOpen(__LINE__);
    const MDB_srt_type* srt = MDB_map_srt(&record_);
    workspace.nameLength = MDB_lbl_bytelen(srt, criteria.name.c_str());
    workspace.mode = criteria.mode;
    // Starts from a fresh engine state, so nothing of an earlier search in this workspace carries
    // over.
    workspace.engine = MDB_city_search_type{};
    workspace.engine.mode = criteria.mode;
    int matches = 0;
    int status = MDB_city_first(&record_, criteria.name.c_str(), true, -1, -1, &workspace.engine, &matches);
    // Both low bits must be set for the prefix test: modes 3 and 7 qualify, 1 and 2 do not.
    // CityNext repeats the test against the text stored in lastCitySearch_ here.
    if (status == MDB_OK && (criteria.mode & 3) == 3) {
        // Only names that begin with the searched text.
        lastCitySearch_ = criteria.name;
        if (!SortPrefixEqual(srt, workspace.engine.name, lastCitySearch_.c_str())) status = MDB_NOT_FOUND;
    }
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    if (status != MDB_OK) return nullptr;
    auto result = std::make_unique<FoundMdbCity_t>();
    result->city = workspace.engine.found;
    return result.release();
}

void Map_t::CityNext(FoundMdbCity_t*& current, MdbCitySearch_t& workspace)
{
    AssertOpen(__LINE__);
    int status = MDB_city_next(&record_, &workspace.engine);
    // Checked before current is touched, so if this throws the caller still owns an intact record.
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    if (status == MDB_OK && (workspace.mode & 3) == 3 &&
        !SortPrefixEqual(MDB_map_srt(&record_), workspace.engine.name, lastCitySearch_.c_str()))
        status = MDB_NOT_FOUND;
    // Reached at the end of the table and also at the first name that fails the prefix test, which
    // ends the whole search and does not skip just that name. The null pointer tells the caller
    // so.
    if (status != MDB_OK) {
        delete current;
        current = nullptr;
        return;
    }
    current->city = workspace.engine.found;
}

} // namespace mpl

// --- the Japanese table searches

namespace mpl {

Map_t::JpnSearch_t Map_t::JpnCitySearch(const MdbJpnCityCriteria_t& criteria)
{
    // The three Japanese searches return the same range type, so their first and next methods must
    // keep matching signatures; they differ in the kind number they pass on.
    return JpnSearch_t(this, JpnFirst_t(&Map_t::JpnCityFirst), JpnNext_t(&Map_t::JpnCityNext), criteria);
}

Map_t::JpnSearch_t Map_t::JpnHousingAreaSearch(const MdbJpnHousingAreaCriteria_t& criteria)
{
    return JpnSearch_t(this, JpnFirst_t(&Map_t::JpnHousingAreaFirst), JpnNext_t(&Map_t::JpnHousingAreaNext), criteria);
}

Map_t::JpnSearch_t Map_t::JpnPrefectureSearch(const MdbJpnPrefectureCriteria_t& criteria)
{
    return JpnSearch_t(this, JpnFirst_t(&Map_t::JpnPrefectureFirst), JpnNext_t(&Map_t::JpnPrefectureNext), criteria);
}

// One step of any of the three searches: kind 0 is prefectures, 1 cities, 2 housing areas. With
// criteria it starts a search, with null it continues the one in workspace. It returns false at
// the end and throws on errors.
bool Map_t::JpnStep(MdbJpnSearch_t& workspace, int kind, const MdbJpnCriteria_t* criteria, FoundMdbJpnPlace_t& found)
{
    AssertOpen(__LINE__);
    // The workspace is copied with its iterator: the engine writes into this copy's buffer.
    workspace.engine.text = workspace.name;
    workspace.engine.size = MdbJpnSearch_t::kNameCapacity;
    int status = MDB_OK;
    if (criteria) {
        workspace.engine.mode = criteria->mode;
        workspace.engine.parent = criteria->parent;
        workspace.nameLength = MDB_lbl_bytelen(MDB_map_srt(&record_), criteria->name.c_str());
        const char* key = criteria->name.c_str();
        status = kind == 0   ? MDB_jpn_pref_first(&record_, key, &workspace.engine)
                 : kind == 1 ? MDB_jpn_city_first(&record_, key, &workspace.engine)
                             : MDB_jpn_harea_first(&record_, key, &workspace.engine);
    } else {
        status = kind == 0   ? MDB_jpn_pref_next(&record_, &workspace.engine)
                 : kind == 1 ? MDB_jpn_city_next(&record_, &workspace.engine)
                             : MDB_jpn_harea_next(&record_, &workspace.engine);
    }
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    if (status != MDB_OK) return false;
    const std::uint32_t number = workspace.engine.current;
    std::uint16_t lo = 0, hi = 0;
    // Housing areas have a record type of their own, so they are read apart; both branches deliver
    // the same two display halves.
    if (kind == 2) {
        MDB_jpn_harea_type area;
        ThrowOnMdbError(MDB_jpn_harea_get(&record_, number, &area), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
        lo = area.display_lo;
        hi = area.display_hi;
    } else {
        MDB_jpn_place_type place;
        const int st = kind == 0 ? MDB_jpn_pref_get(&record_, number, &place) : MDB_jpn_city_get(&record_, number, &place);
        ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
        lo = place.display_lo;
        hi = place.display_hi;
    }
    // Prefectures are the top level and get parent 0. For the others the parent is taken from the
    // engine's state, which is there on a continued step too, when criteria is null.
    found.parent = kind == 0 ? 0 : workspace.engine.parent;
    found.number = number;
    // The two 16-bit halves are joined with hi on top: hi 1 and lo 2 give 65538. The cast comes
    // before the shift so that it is done in unsigned 32 bits.
    found.display = std::uint32_t(hi) << 16 | lo;
    return true;
}

FoundMdbJpnPlace_t* Map_t::JpnFirst(MdbJpnSearch_t& workspace, int kind, const MdbJpnCriteria_t& criteria)
{
    FoundMdbJpnPlace_t r;
    // The heap object is made only after a successful step, so a throw from JpnStep leaks nothing.
    // The caller owns the result until JpnNext deletes it.
    return JpnStep(workspace, kind, &criteria, r) ? new FoundMdbJpnPlace_t(r) : nullptr;
}

void Map_t::JpnNext(FoundMdbJpnPlace_t*& current, MdbJpnSearch_t& workspace, int kind)
{
    // The step fills a local record first, so an exception leaves the caller's current one
    // unchanged. On success the same object is overwritten and the pointer stays valid.
    FoundMdbJpnPlace_t r;
    if (JpnStep(workspace, kind, nullptr, r)) {
        *current = r;
        return;
    }
    delete current;
    current = nullptr;
}

FoundMdbJpnPrefecture_t* Map_t::JpnPrefectureFirst(MdbJpnPrefectureSearch_t& workspace, const MdbJpnPrefectureCriteria_t& criteria)
{
    return JpnFirst(workspace, 0, criteria);
}

// This compiles only while the found type is the same type as FoundMdbJpnPlace_t: a reference to a
// pointer does not bind to a pointer to a derived class. The city and housing area versions depend
// on it too.
void Map_t::JpnPrefectureNext(FoundMdbJpnPrefecture_t*& current, MdbJpnPrefectureSearch_t& workspace) { JpnNext(current, workspace, 0); }

FoundMdbJpnCity_t* Map_t::JpnCityFirst(MdbJpnCitySearch_t& workspace, const MdbJpnCityCriteria_t& criteria)
{
    return JpnFirst(workspace, 1, criteria);
}

void Map_t::JpnCityNext(FoundMdbJpnCity_t*& current, MdbJpnCitySearch_t& workspace) { JpnNext(current, workspace, 1); }

FoundMdbJpnHousingArea_t* Map_t::JpnHousingAreaFirst(MdbJpnHousingAreaSearch_t& workspace,
                                                     const MdbJpnHousingAreaCriteria_t& criteria)
{
    return JpnFirst(workspace, 2, criteria);
}

void Map_t::JpnHousingAreaNext(FoundMdbJpnHousingArea_t*& current, MdbJpnHousingAreaSearch_t& workspace)
{
    JpnNext(current, workspace, 2);
}

} // namespace mpl
