#include "tdb/TDB_BoundingBox.h"

namespace tdb {

namespace {

std::uint32_t Arc(std::int32_t from, std::int32_t to)
{
    return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
}

// An arc's width compared as a signed number: a width of 2^31 or more counts as negative.
std::int32_t SignedWidth(std::int32_t west, std::int32_t east) { return static_cast<std::int32_t>(Arc(west, east)); }

} // namespace

void BoundingBox_t::Read(bin::basic_istream& record)
{
    std::int32_t edges[4] = {0, 0, 0, 0};
    for (std::int32_t& edge : edges) bin::ReadLE(record, edge);
    if (record.fail()) return;
    north_ = edges[0];
    east_ = edges[1];
    south_ = edges[2];
    west_ = edges[3];
}

bool BoundingBox_t::Intersects(const BoundingBox_t& other) const
{
    const BoundingBox_t& a = *this;
    const BoundingBox_t& b = other;
    if (b.south_ > a.north_ || b.north_ < a.south_) return false;
    const std::int32_t widthA = SignedWidth(a.west_, a.east_);
    const std::int32_t widthB = SignedWidth(b.west_, b.east_);
    if (widthB < widthA) {
        const auto width = static_cast<std::uint32_t>(widthA);
        return Arc(a.west_, b.west_) <= width || Arc(a.west_, b.east_) <= width;
    }
    const auto width = static_cast<std::uint32_t>(widthB);
    return Arc(b.west_, a.west_) <= width || Arc(b.west_, a.east_) <= width;
}

void BoundingBox_t::Dump(std::ostream& out) const
{
    out << north_ << '\t' << east_ << '\t' << south_ << '\t' << west_;
}

} // namespace tdb
