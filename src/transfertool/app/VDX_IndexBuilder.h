#ifndef VDX_INDEXBUILDER_H
#define VDX_INDEXBUILDER_H
// VDX_IndexBuilder.h - what a device image is built from: the chosen maps (a copy of the
// database's map entries and map-set record, so that a transfer thread holds its own), their
// grouping by product family, and the search index of each family trimmed to them in temporary
// files of this build alone.

#include "udb/UDB_Map.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace thr {
class Event_t;
class Progress_t;
}
namespace tdb {
class Registry_t;
}
namespace udb {
class Database_t;
}

namespace vdx {

struct MapChoice_t {
    udb::Maps_t maps;                  // by product id, then map id
    std::vector<udb::MapSet_t> sets;   // the database's map-set record (always one)
};

// The database's maps and map-set record.
MapChoice_t ChosenMaps(const udb::Database_t& database);

// Family id (the high 16 bits of the product id) to the index map ids of the chosen maps found in
// the family's map index, in the order found. Maps of family 0, and families without a map index,
// take part in no index. A set cancel event throws glo::Terminate_t (the targets' cancel). The
// families' files come from registry (null: the process's catalogue).
using FamilyMapIds_t = std::map<std::uint16_t, std::vector<std::uint32_t>>;
FamilyMapIds_t FamilyMaps(const MapChoice_t& choice, const thr::Event_t& cancel, tdb::Registry_t* registry = nullptr);

class IndexBuilder_t {
public:
    // Writes, for each family of the chosen maps that has a search index, the index trimmed to
    // them ("<family as 8 digits>.MDR") and its sort table (".SRT") into a folder of its own
    // under the process's private temporary folder. The progress runs from 0 to 100 per family;
    // a set terminate event stops a trim with glo::Terminate_t. The families' files come from
    // registry (null: the process's catalogue).
    IndexBuilder_t(thr::Progress_t& progress, const thr::Event_t& terminate, const MapChoice_t& choice,
                   tdb::Registry_t* registry = nullptr);
    // Removes every file made, complete or not, and the folder.
    ~IndexBuilder_t();
    IndexBuilder_t(const IndexBuilder_t&) = delete;
    IndexBuilder_t& operator=(const IndexBuilder_t&) = delete;

    // Full paths in the order made: per family the index, then the sort table.
    const std::vector<std::string>& Files() const noexcept { return files_; }

    // The trimmer's progress report: sets the position, false never (a cancel throws).
    static bool OnTrimProgress(std::uint32_t percent, void* context);

private:
    void BuildFamily(std::uint16_t family, const std::string& indexImage, const std::vector<std::uint32_t>& ids,
                     thr::Progress_t& progress, const thr::Event_t& terminate);
    void RemoveFiles() noexcept;

    std::string folder_;
    std::vector<std::string> files_;
};

// The byte size of each file of the builder, in its order.
std::vector<std::uint32_t> IndexFileSizes(const IndexBuilder_t& builder);

// The base name of a family's or map's file: the number in decimal, zero-padded to 8 digits.
std::string EightDigitName(std::uint32_t number);

} // namespace vdx

#endif
