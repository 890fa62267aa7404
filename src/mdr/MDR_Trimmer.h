#ifndef MDR_TRIMMER_H
#define MDR_TRIMMER_H
// MDR_Trimmer.h - the search-index trimmer: a product family's search index covers every map of
// the family; a device image carries only some of them, and gets an index that covers only
// those. The trimmer reads the source through an open search-index context of the map engine
// (raw bytes through the context's file, decoded records through the engine's readers) and
// writes the new index through a binary stream. TrimmedSize estimates the result's size for the
// image size computation.
//
// The passes of the shared machinery are public so that each can be checked on its own: the map
// list (which decides the kept maps and their new numbers), the per-map lists (which records of
// each section belong to the kept maps), the type lists, the prefix index and the sparse name
// indexes, and the postal codes.

#include "mdr/MDR_Exceptions.h"
#include "mdr/MDR_Header.h"

#include "mapengine/queries/MDB_Mdr.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mdr {

// Percentage 0 to 100 and the caller's data; false stops the trim (Abort_t).
using ProgressCallback_t = bool (*)(std::uint32_t percent, void* user);

constexpr unsigned MAP_BLOCK_BYTES = 64;

// A kept map: its number in the source map list, where its per-map block lies, and the block
// (bytes past its stated length read as 0).
struct MapEntry_t {
    std::uint32_t oldNumber = 0;
    std::uint32_t blockOffset = 0;
    std::array<std::uint8_t, MAP_BLOCK_BYTES> block{};
};

// A feature type: kind (2 points, 4 the extended kinds), type and subtype.
struct TypeKey_t {
    std::uint8_t kind = 0, type = 0, subtype = 0;
    bool operator<(const TypeKey_t& o) const { return std::tie(kind, type, subtype) < std::tie(o.kind, o.type, o.subtype); }
};

struct PrefixEntry_t {
    std::array<std::uint8_t, 16> prefix{};
    std::uint32_t value = 0;  // 1-based record of the first name with the prefix
};

struct PrefixGroup_t {
    std::uint16_t word = 0;
    std::vector<PrefixEntry_t> entries;
};

// The descriptor word of a prefix group: bit 0 set, bits 1-2 value width - 1, bits 3-7 record
// size - 2, bits 8-11 prefix bytes - 1, bits 12-14 the characters when they differ from the
// bytes. Assert_t for 16 or more bytes, or characters outside 1 to 7.
std::uint16_t PrefixGroupWord(std::uint32_t largestValue, unsigned prefixBytes, unsigned characters);

// The variable-length group length of the prefix index: 1 byte below 128 (L*2+1), 2 up to
// 0x3FFF (L*4+2), 3 up to 0x1FFFFF (L*8+4), else 4 (L*8); little-endian.
std::vector<std::uint8_t> EncodeGroupLength(std::uint32_t length);

class Trimmer_t {
public:
    // context: an open search index; Assert_t when its file is not open.
    explicit Trimmer_t(const MDB_mdr_type& context);
    ~Trimmer_t();
    Trimmer_t(const Trimmer_t&) = delete;
    Trimmer_t& operator=(const Trimmer_t&) = delete;

    // The estimated byte size of the index trimmed to the maps; every id must be in the source
    // map list, once. Writes nothing.
    std::uint32_t TrimmedSize(const std::vector<std::uint32_t>& mapIds);

    bool MultiByteSort() const { return multiByte_; }
    bool NoRegionData() const { return noRegions_; }
    bool NoCountryData() const { return noCountries_; }

    // --- the frame's services
    void ReadSourceHeader();
    // Keeps the read blocks within half the budget (bytes of the new index), then reads the
    // source's name strings into memory once, for the rest of the trimmer's reads, when they
    // fit in half of what is left of the budget. An index of at most 1 MiB is held whole.
    void HoldNames(std::uint32_t budget);
    // Fewer read blocks, within half the budget, none when one set does not fit; their bytes.
    std::uint32_t LimitReads(std::uint32_t budget);
    const Header_t& SourceHeader() const { return source_; }
    Header_t& NewHeader() { return header_; }
    unsigned StringOffsetWidth() const { return stringWidth_; }
    unsigned NewMapWidth() const { return newMapWidth_; }
    unsigned OldMapWidth() const { return oldMapWidth_; }
    // Opens the output for binary writing, creating or truncating it (Assert_t when it cannot).
    void OpenOutput(const std::string& path);
    void CloseOutput();
    void SetProgress(ProgressCallback_t callback, void* user, std::uint32_t total);
    // min(100, (position / 10) * 100 / (total / 10)); a position of -1 is complete.
    std::uint32_t Percent(std::int64_t position) const;
    void ReportProgress(std::int64_t position);
    // n bytes at offset, or at the current position for -1; n below 65536.
    void ReadAt(std::int64_t offset, void* dst, std::uint32_t n);
    void WriteAt(std::int64_t offset, const void* src, std::uint32_t n);

    // --- the map list and the shared machinery
    // Section 1: keeps the requested maps in source order, renumbers them, and (unless
    // sizeOnly) writes their ids at position. Returns the bytes written.
    std::uint32_t WriteMapList(const std::vector<std::uint32_t>& mapIds, std::uint32_t position, bool sizeOnly);
    const std::vector<MapEntry_t>& KeptMaps() const { return kept_; }
    const std::map<std::uint32_t, std::uint32_t>& MapRenumbering() const { return renumber_; }
    // The new number of an old map number (Assert_t for a map that is not kept).
    std::uint32_t NewMapNumber(std::uint32_t oldNumber) const;
    // The ascending record numbers of per-map list 0-7 over kept map `map` (1-based; 0 all).
    std::vector<std::uint32_t> CollectPerMapList(unsigned list, std::uint32_t map);
    // Section 2 (kind 0), 3 (kind 4) or 4 (kind 2): the records whose type the kept data uses.
    std::uint32_t FilterTypeList(std::uint32_t position, std::uint8_t kind);
    std::set<TypeKey_t>& SeenKeys() { return seen_; }
    // Section 17 from the groups collected so far.
    std::uint32_t WritePrefixIndex(std::uint32_t position);
    std::vector<PrefixGroup_t>& PrefixGroups() { return groups_; }
    // Section 8 or 12 over the ascending kept records of its target section.
    std::uint32_t WriteSparseIndex(std::uint32_t position, int section, const std::vector<std::uint32_t>& kept);
    // Section 6.
    std::uint32_t WritePostalCodes(std::uint32_t position);

    // --- places: cities (section 5), the kept regions and countries, their references (23, 24)
    // and entries (28, 29), and the cross lists 25 (cities by country), 26 (regions by country)
    // and 27 (cities by region).
    std::uint32_t WriteCities(std::uint32_t position);
    int SelectRegions();
    int SelectCountries();
    std::pair<std::uint32_t, std::uint32_t> WriteRegions(std::uint32_t position);
    std::pair<std::uint32_t, std::uint32_t> WriteCountries(std::uint32_t position);
    std::uint32_t WriteCrossList(std::uint32_t position, int section);
    // The new number of a kept city (Assert_t for another).
    std::uint32_t NewCityNumber(std::uint32_t oldNumber) const;

    // --- streets: section 7, or the streets by city (20), region (21) or country (22).
    std::uint32_t WriteStreets(std::uint32_t position, int section);
    const std::vector<std::uint32_t>& KeptStreets() const { return keptStreets_; }

    // --- points: section 11, the categories (9 and 10), the types (19 and 18).
    std::uint32_t WritePoints(std::uint32_t position);
    const std::vector<std::uint32_t>& KeptPoints() const { return keptPoints_; }
    std::pair<std::uint32_t, std::uint32_t> WritePointCategories(std::uint32_t position);
    std::pair<std::uint32_t, std::uint32_t> WritePointTypes(std::uint32_t position);

    // The trimmed index at path, for the maps; progress may be null.
    void Trim(const std::string& path, const std::vector<std::uint32_t>& mapIds, ProgressCallback_t progress, void* user);

private:
    using PlaceKey_t = std::pair<std::uint32_t, std::uint32_t>;  // country name, region name
    struct PlaceState_t;
    struct StreetGroup_t;
    struct PointType_t {
        std::uint16_t key = 0;
        std::uint32_t ref = 0;
    };
    // Name texts in the index's sort order.
    std::string Name(const void* record, int kind, std::uint32_t options, bool assert, const char* module, unsigned line);
    bool SamePrefix(const std::string& a, const std::string& b, int chars) const;
    bool SameAtFirstLevel(const std::string& a, const std::string& b) const;
    int CompareAll(const std::string& a, const std::string& b) const;
    bool ByteSorted() const;
    bool IgnorableByte(unsigned char c) const;
    bool FirstLevelCodes(const std::string& name, std::vector<std::uint16_t>& out) const;
    std::optional<bool> SameFirstLevelCodes(const std::string& a, const std::string& b) const;
    std::string PrimaryPrefix(const std::string& name, int chars) const;
    PrefixEntry_t MakePrefix(const std::string& name, unsigned bytes, std::uint32_t value) const;
    void AddPrefixGroup(int section, unsigned shift, std::uint32_t largest, unsigned bytes, std::vector<PrefixEntry_t> entries);
    std::uint32_t PositionFrom(const std::vector<std::uint32_t>& kept, std::size_t* cursor, std::uint32_t start) const;
    int SelectPlaces(bool regions);
    void PlacePass(std::uint32_t position, bool regions, std::uint32_t* refLength, std::uint32_t* entryLength);
    struct PlaceWidths_t;
    struct PlaceEntry_t;
    struct PlaceEntryState_t;
    std::uint32_t WritePlaceRefs(std::uint32_t position, bool regions);
    PlaceWidths_t PlaceEntryWidths(bool regions, const std::vector<std::uint32_t>& keptStreets);
    PlaceEntry_t FirstPlaceRef(bool regions, std::uint32_t a, const MDB_mdr_area_entry_type& e);
    void CountPlaceLists(bool regions, std::size_t m, const MDB_mdr_area_entry_type& e, PlaceEntry_t& n,
                         PlaceEntryState_t& state, bool withRegions);
    void PlacePrefixStart(std::size_t m, PlaceEntry_t& n, PlaceEntryState_t& state);
    void StreetFlags(int section, unsigned fieldBytes, unsigned n);
    void PartialWidths(const std::vector<std::uint32_t>& kept, unsigned* bytes, unsigned* n);
    void CloseStreetGroup(StreetGroup_t& g, std::uint32_t& position, std::uint32_t& written);
    std::uint32_t CopyStreets(std::uint32_t position, int section, const std::vector<std::uint32_t>& kept, bool compact,
                              unsigned fieldBytes, unsigned n);
    MDB_mdr_type* Ctx() { return &ctx_; }
    std::uint32_t PointStringOffset(std::uint32_t point);
    template <typename Put_t>
    std::uint32_t WriteInBlocks(std::uint32_t& position, std::size_t count, std::uint32_t size, Put_t put);
    struct Totals_t;
    Totals_t ListTotals() const;
    std::uint64_t SectionEstimates(const Totals_t& t) const;
    unsigned ListWidth(unsigned list) const;
    std::uint32_t ListTarget(unsigned list) const;
    std::uint32_t ReadUint(std::int64_t offset, unsigned width);
    // Reads bytes [offset, offset + length) of the source into memory for the handle's reads.
    void HoldBytes(std::uint32_t offset, std::uint32_t length);
    void WriteRecord(std::vector<std::uint8_t>& rec, std::uint32_t& position);

    MDB_mdr_type ctx_;
    // The comparisons of names are pure functions of their texts, and the street passes meet the
    // same names and neighbours many times (each street section, the partial widths): each is
    // worked out through the sort table once.
    mutable std::unordered_map<std::string, std::string> primaryPrefixes_;
    mutable std::unordered_map<std::string, bool> sameFirstLevel_, samePrefix_;
    mutable std::unordered_map<std::string, int> comparedAll_;
    // Of a byte-sorted table: each byte's first-level codes, and whether the table passes over it.
    struct ByteCodes_t {
        static constexpr std::int8_t kUnknown = -2, kNone = -1;
        std::int8_t count = kUnknown;
        std::array<std::uint16_t, 8> codes{};
    };
    mutable std::array<ByteCodes_t, 256> byteCodes_{};
    mutable std::array<std::int8_t, 256> ignorable_ = MakeUnknownBytes();
    mutable std::vector<std::uint16_t> codesA_, codesB_;
    static std::array<std::int8_t, 256> MakeUnknownBytes()
    {
        std::array<std::int8_t, 256> a{};
        a.fill(-1);
        return a;
    }
    std::vector<std::uint8_t> heldNames_;  // the name strings (or a small index), held for the reads
    Header_t source_, header_;
    bool multiByte_ = false, noRegions_ = false, noCountries_ = false;
    unsigned stringWidth_ = 3, newMapWidth_ = 0, oldMapWidth_ = 0;
    std::uint64_t readPos_ = 0;
    std::ofstream out_;
    ProgressCallback_t callback_ = nullptr;
    void* user_ = nullptr;
    std::uint32_t total_ = 0;
    std::uint32_t lastPercent_ = 101;
    std::vector<MapEntry_t> kept_;
    std::map<std::uint32_t, std::uint32_t> renumber_;
    std::set<TypeKey_t> seen_;
    std::vector<PrefixGroup_t> groups_;
    // Places.
    std::map<std::uint32_t, std::uint32_t> cityNumbers_;
    std::vector<std::uint32_t> boundaries_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> citiesByCountry_, regionsByCountry_;
    std::map<PlaceKey_t, std::vector<std::uint32_t>> citiesByRegion_;
    std::vector<PlaceKey_t> regionOrder_;
    std::vector<std::uint32_t> countryOrder_;
    std::vector<std::uint32_t> k23_, k28_, k24_, k29_;
    std::vector<std::uint32_t> prefixCounts_;
    // Streets and points.
    std::vector<std::uint32_t> keptStreets_, keptPoints_;
    unsigned partialBytes_ = 0, partialN_ = 0;
    std::vector<PointType_t> pointTypes_;
    std::uint32_t pointFlagMask_ = 0;
    bool pointMaskSet_ = false;
};

// Little-endian helpers of the record builders.
void PutUint(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned width);
std::uint32_t GetUint(const std::uint8_t* p, unsigned width);

} // namespace mdr

#endif
