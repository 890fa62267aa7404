#ifndef MAT_NAMETABLE_H
#define MAT_NAMETABLE_H
// MAT_NameTable.h - the two-way tables between a unit choice and its display name.

#include "glo/GLO_Exception.h"
#include "glo/GLO_TwoWayLookupTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace mat {

// Names compare as exact byte strings; lookups take the first match in row order.
template <class Unit_t>
using UnitNameTable_t = glo::TwoWayLookupTable_t<Unit_t, std::string>;

namespace detail {

// Rows are (unit, string id); the names are the texts of the language resource file of this moment.
// A repeated unit or name is an assertion failure of the table.
template <class Unit_t, std::size_t N>
UnitNameTable_t<Unit_t> BuildNameTable(const std::pair<Unit_t, std::uint32_t> (&rows)[N])
{
    UnitNameTable_t<Unit_t> table;
    for (const auto& row : rows) table.Add(row.first, glo::LoadString(row.second));
    return table;
}

} // namespace detail
} // namespace mat

#endif
