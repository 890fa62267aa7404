#ifndef FND_RESULTCOMPARISON_H
#define FND_RESULTCOMPARISON_H
// FND_ResultComparison.h - how find results order: the comparer of the results lists (numbers,
// bearings, distances, names in the sort order of the map data the dialog shows) and the order
// of point-of-interest results (by name, then by location name).

#include "fnd/FND_FindResult.h"

#include <cstdint>
#include <string>

struct MDB_srt_type;
struct MDB_mdr_type;

namespace fnd {

class ResultComparison_t {
public:
    static ResultComparison_t& Instance();

    // The sort table (and its code page) of the dialog about to show results; the last set wins.
    void SetSortTable(const MDB_srt_type* table, std::uint16_t codePage);
    // The map directory's table, compared through the letters' codes it read when it opened.
    void SetDirectory(mpl::MapDirectory_t& directory);
    bool HasSortTable() const noexcept { return set_; }

    // -1, 0 or 1.
    static int CompareNumbers(std::int32_t a, std::int32_t b);
    static int CompareBearings(double a, double b);
    static int CompareDistances(double a, double b);
    // UTF-8 names by the sort table; an assertion when none was set.
    int CompareNames(const std::string& a, const std::string& b) const;
    // The same over names turned once into the sort table's code page (lists that sort many
    // times keep the keys of their rows).
    std::string NameKey(const std::string& utf8) const;
    int CompareNameKeys(const std::string& a, const std::string& b) const;

private:
    const MDB_srt_type* table_ = nullptr;
    const MDB_mdr_type* directory_ = nullptr;
    std::uint16_t codePage_ = 1252;
    bool set_ = false;
};

// Names in the sort table's order; names the table finds equal (same length) by their location
// names.
class FeatureResultLess_t {
public:
    FeatureResultLess_t(const MDB_srt_type* table, std::uint16_t codePage) : table_(table), codePage_(codePage) {}
    bool operator()(const FindResult_t& a, const FindResult_t& b) const;

private:
    const MDB_srt_type* table_;
    std::uint16_t codePage_;
};

} // namespace fnd

#endif
