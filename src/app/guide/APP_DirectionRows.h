#ifndef APP_DIRECTIONROWS_H
#define APP_DIRECTIONROWS_H
// APP_DirectionRows.h - the rows of a route's driving directions: one row per route point that
// has something to tell (every via point, and every generated point with a route text), with the
// distance and time since the previous row. The directions page shows the point's text, the
// distance from the start, the leg distance and time and the arriving heading; the active route
// page shows the text ("Via ..." or "To ..." for via points), the leg distance and time.
//
// A row keeps a copy of its route point's key: the route it came from may be replaced by the
// next change of the user data while the row is still shown.

#include "mat/MAT_UnitConverter.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace app {

// A row's column texts by column number, in column order: at most five, kept in the row itself
// (a long route has thousands of rows: no allocation of their own).
class DirectionColumns_t {
public:
    using value_type = std::pair<std::int32_t, std::string>;
    static constexpr std::size_t kMost = 5;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    DirectionColumns_t() = default;
    DirectionColumns_t(std::initializer_list<value_type> cells);

    const_iterator begin() const noexcept { return cells_.data(); }
    const_iterator end() const noexcept { return cells_.data() + count_; }
    iterator begin() noexcept { return cells_.data(); }
    iterator end() noexcept { return cells_.data() + count_; }
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // Appends a column's text; throws std::length_error past kMost columns.
    value_type& emplace_back(std::int32_t column, std::string text);
    // The column's text, or end().
    const_iterator find(std::int32_t column) const;
    // The column's text; throws std::out_of_range when the row has no such column.
    const std::string& at(std::int32_t column) const;

    friend bool operator==(const DirectionColumns_t& a, const DirectionColumns_t& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const DirectionColumns_t& a, const DirectionColumns_t& b) { return !(a == b); }

private:
    std::array<value_type, kMost> cells_;
    std::size_t count_ = 0;
};

struct DirectionRow_t {
    DirectionRow_t() = default;
    explicit DirectionRow_t(const udb::WaypointId_t& point) : key(point) {}
    DirectionColumns_t columns;
    udb::WaypointId_t key;
};
using DirectionRows_t = std::vector<DirectionRow_t>;

// Columns 1 text, 2 distance from the start, 3 distance since the previous row, 4 time since it
// (empty for a via point reached after no driving time), 5 heading of the arriving leg. Every
// route point must have its record in the database (an internal error otherwise).
// A long route's rows are made by a few threads at once.
DirectionRows_t BuildDirectionRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units);
// The same rows made by at most workers threads (1: on the calling thread alone).
DirectionRows_t BuildDirectionRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units,
                                   unsigned workers);

// Columns 0 text, 1 distance since the previous row, 2 time since it; a via point's text is
// viaPrefix (the destination: destinationPrefix) followed by its name.
DirectionRows_t BuildActiveRouteRows(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units,
                                     const std::string& viaPrefix, const std::string& destinationPrefix);

// The summary under the directions: the route's length and, when known, its driving time.
struct RouteTotals_t {
    std::string distance;
    std::string duration;  // empty when a straight leg joins two via points
};
RouteTotals_t RouteTotals(const udb::Route_t& route, const udb::Database_t& database, const mat::UnitEntry_t& units);

// The directions as text: each row's column texts (0 the row number with its full stop) joined
// by TAB, every row ending in CRLF.
std::string DirectionRowsText(const DirectionRows_t& rows, const std::vector<std::size_t>& selected);

} // namespace app

#endif
