/*
 * Keeps a track's points in blocks in which every later block opens with a copy of the last point
 * of the block before, so that each leg between neighbours lies inside exactly one block. Legs are
 * summed into block summaries and these into the track's, which must be rebuilt in that order
 * after an edit. Iterators are block and point indices that skip the shared copies, and edits
 * repair the shared points before the summaries are rebuilt. Copied tracks share their block
 * vector until one of them is edited. Points are stored field by field in little-endian order, and
 * reading fills a temporary that replaces the target on success alone.
 */
#include "udb/UDB_Track.h"

#include "udb/UDB_TrackFilter.h"
#include "udb/UDB_ByteBuffers.h"

#include "geo/GEO_UnitVector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace udb {

namespace {

constexpr double kMetresPerSemicircle = 0.009330691929342794;
// 2^31 semicircles make half a turn, so this is 2^31 divided by pi.
constexpr double kSemicirclesPerRadian = 683565275.5764323;

// Two unset values are equal, and an unset one differs from every set one, zero included. A NaN
// differs from itself, so a point holding one does not equal its own copy.
bool SameOptionalDouble(const glo::Optional_t<double>& a, const glo::Optional_t<double>& b)
{
    if (a.IsSet() != b.IsSet()) return false;
    return !a.IsSet() || a.Get() == b.Get();
}

// One cross term of the shoelace formula; the terms of a closed ring add up to twice its signed
// area. The casts come before the products because two 32-bit coordinates multiplied would
// overflow an integer.
double AreaTermOf(const geo::Position_t& a, const geo::Position_t& b)
{
    return static_cast<double>(a.GetLongitude()) * b.GetLatitude() -
           static_cast<double>(b.GetLongitude()) * a.GetLatitude();
}

// Whether the box's union with a segment between positions inside it is the box itself: both
// ends within the latitude range and strictly inside a longitude span of less than half the
// world, and their altitudes within the box's altitude range (or no altitudes on either side).
bool BoxHoldsPoint(const geo::Box_t& box, const geo::Position_t& p)
{
    const std::int32_t lon = p.GetLongitude();
    if (p.GetLatitude() < box.South() || p.GetLatitude() > box.North()) return false;
    if (lon == box.West() || lon == box.East() || !box.ContainsLongitude(lon)) return false;
    const auto& elevation = p.GetElevation();
    const auto& upper = box.GetNorthEastAltitude();
    const auto& lower = box.GetSouthWestAltitude();
    if (!elevation.IsSet()) return !upper.IsSet() && !lower.IsSet();
    return upper.IsSet() && lower.IsSet() && elevation.Get() <= upper.Get() && elevation.Get() >= lower.Get();
}

void ExtendBySegment(geo::Box_t& box, const geo::Position_t& a, const geo::Position_t& b)
{
    // The width is taken in unsigned arithmetic, so it also holds for a box across the 180-degree
    // meridian: West 0x7FFFFFF0 and East 0x80000010 give 0x20, not a negative number. This early
    // return spares the building of a segment box for legs that cannot change the union.
    if (!box.IsEmpty() &&
        static_cast<std::uint32_t>(box.East()) - static_cast<std::uint32_t>(box.West()) < 0x80000000u &&
        BoxHoldsPoint(box, a) && BoxHoldsPoint(box, b))
        return;
    box.Extend(geo::Box_t::FromSegment(geo::PositionPair_t(a, b)));
}

// The union of the segment boxes of points [first, last] in one step, when no segment crosses the
// 180-degree meridian, the run spans less than half the world in longitude and either every point
// or none has an altitude: then the union is the run's extent. Otherwise nothing is set.
bool RunExtent(const std::vector<Trackpoint_t>& points, std::size_t first, std::size_t last, geo::Box_t& box)
{
    // Longitudes are widened to 64 bits because the difference of two 32-bit ones can reach nearly
    // 2^32. Both indices are inclusive, so the run must hold at least the point at first.
    std::int64_t minLon = points[first].position.GetLongitude(), maxLon = minLon;
    std::int32_t minLat = points[first].position.GetLatitude(), maxLat = minLat;
    const bool altitudes = points[first].position.GetElevation().IsSet();
    double minAlt = altitudes ? points[first].position.GetElevation().Get() : 0, maxAlt = minAlt;
    for (std::size_t i = first + 1; i <= last; ++i) {
        const geo::Position_t& p = points[i].position;
        const std::int64_t lon = p.GetLongitude();
        // A step of half the world or more means that the short way between the two points crosses
        // the meridian. From -1500000000 to 1500000000 the step is 3000000000, above 2147483648,
        // so the caller has to join the segments one by one.
        if (std::llabs(lon - points[i - 1].position.GetLongitude()) >= (1ll << 31)) return false;
        if (p.GetElevation().IsSet() != altitudes) return false;
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
        minLat = std::min(minLat, p.GetLatitude());
        maxLat = std::max(maxLat, p.GetLatitude());
        if (altitudes) {
            minAlt = std::min(minAlt, p.GetElevation().Get());
            maxAlt = std::max(maxAlt, p.GetElevation().Get());
        }
    }
    // Small steps can still add up to a wide run, so the whole span is tested as well.
    if (maxLon - minLon >= (1ll << 31)) return false;
    glo::Optional_t<double> upper, lower;
    if (altitudes) {
        upper.Assign(maxAlt);
        lower.Assign(minAlt);
    }
    box = geo::Box_t(geo::Position_t(maxLat, static_cast<std::int32_t>(maxLon), upper),
                     geo::Position_t(minLat, static_cast<std::int32_t>(minLon), lower));
    return true;
}

// Unset means that no timed leg has been seen, which is not the same as zero seconds. The sum
// therefore stays unset until the first set duration arrives.
void AddDuration(glo::Optional_t<glo::TimeSpan_t>& sum, const glo::Optional_t<glo::TimeSpan_t>& more)
{
    if (!more.IsSet()) return;
    if (sum.IsSet())
        sum.Assign(glo::TimeSpan_t(sum.Get().GetSeconds() + more.Get().GetSeconds()));
    else
        sum.Assign(more.Get());
}

} // namespace

bool Trackpoint_t::operator==(const Trackpoint_t& o) const
{
    return position.GetLatitude() == o.position.GetLatitude() &&
           position.GetLongitude() == o.position.GetLongitude() &&
           SameOptionalDouble(position.GetElevation(), o.position.GetElevation()) && time == o.time &&
           SameOptionalDouble(depth, o.depth) && SameOptionalDouble(temperature, o.temperature);
}

namespace {

// The bytes of points, gathered and written to the stream a few thousand at a time (this runs
// for every point of every track written): the same bytes as the position, optional-time and
// optional-double writers put there field by field.
class TrackPointBytesOut_t {
public:
    // Both layout choices are taken from the stream once, so an object must be used with the
    // stream it was made for.
    explicit TrackPointBytesOut_t(const basic_ostream& out)
        : padded_(out.PaddedOptionals()), temperature_(out.DataVersion() >= 106)
    {
    }

    void Add(const Trackpoint_t& p, basic_ostream& out)
    {
        // Room for the largest point is made before its first byte, so the writers below need no
        // bounds check of their own. With 4096 bytes and 44 for a point, the buffer is emptied
        // once more than 4052 are in use.
        if (size_ + kLargestPoint > sizeof bytes_) Flush(out);
        Number(p.position.GetLatitude());
        Number(p.position.GetLongitude());
        Optional(p.position.GetElevation());
        Optional(p.time);
        Optional(p.depth);
        if (temperature_) Optional(p.temperature);
    }
    // There is no destructor to do this: whoever adds points must flush after the last one, and
    // before writing anything else to the stream, or bytes are lost or land out of order.
    void Flush(basic_ostream& out)
    {
        if (size_ > 0) out.write(bytes_, static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    // An upper bound: the time takes at most 5 bytes, not 9. It has to grow with any field added
    // to Add.
    static constexpr std::size_t kLargestPoint = 4 + 4 + 4 * 9;  // four padded optionals

    template <class T>
    void Number(T value)
    {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
        static_assert(sizeof(U) == sizeof(T), "unsupported width");
        U bits;
        std::memcpy(&bits, &value, sizeof(T));
        // Shifting the value instead of copying its memory puts the lowest byte first on any host.
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes_[size_++] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    // The presence byte is followed by a value when there is one; a padded stream gets a zero in
    // place of an absent one, so that its points all have the same length.
    void Optional(const glo::Optional_t<double>& value)
    {
        Number<std::uint8_t>(value.IsSet() ? 1 : 0);
        if (value.IsSet())
            Number(value.Get());
        else if (padded_)
            Number(0.0);
    }
    void Optional(const glo::Optional_t<glo::Time_t>& value)
    {
        Number<std::uint8_t>(value.IsSet() ? 1 : 0);
        if (value.IsSet())
            Number(static_cast<std::uint32_t>(value.Get().GetSeconds()));
        else if (padded_)
            Number(static_cast<std::uint32_t>(glo::Time_t().GetSeconds()));
    }

    bool padded_, temperature_;
    char bytes_[4096];
    std::size_t size_ = 0;
};

} // namespace

void Trackpoint_t::Write(basic_ostream& out) const
{
    TrackPointBytesOut_t bytes(out);
    bytes.Add(*this, out);
    bytes.Flush(out);
}

// Goes through a temporary, so a failed read leaves this point as it was.
void Trackpoint_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    Trackpoint_t p;
    p.ReadFields(in);
    if (in.good()) *this = std::move(p);
}

namespace {

// The fields of a point decoded straight from bytes held in memory, as ReadFields would read them
// through the stream (this runs for every point of every track read from a file).
class TrackPointBytes_t {
public:
    // Number copies bytes in the host's own order, so this decoder suits little-endian hosts, as
    // the guard in ReadFieldsInPlace ensures.
    TrackPointBytes_t(const char* at, const char* end) : at_(at), end_(end) {}
    const char* At() const { return at_; }

    template <class T>
    bool Number(T& value)
    {
        // The remaining length is checked before the copy, and a short read leaves the cursor
        // where it was.
        if (static_cast<std::size_t>(end_ - at_) < sizeof(T)) return false;
        // The bytes have no particular alignment in the payload, so they are copied and not read
        // through a cast pointer.
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // A presence byte, then the value when present or when absent values are padded.
    template <class T>
    bool Optional(bool padded, bool& present, T& value)
    {
        std::uint8_t flag = 0;
        if (!Number(flag)) return false;
        present = flag != 0;
        value = T{};
        // With padding the bytes of an absent value must still be consumed, or the next field
        // would start too early. The value then holds the filler, and the caller has to go by the
        // presence flag.
        return present || padded ? Number(value) : true;
    }

private:
    const char* at_;
    const char* end_;
};

void TrackPointSetOptional(glo::Optional_t<double>& target, bool present, double value)
{
    if (present)
        target.Assign(value);
    else
        target.Reset();
}

} // namespace

bool Trackpoint_t::ReadFieldsInPlace(basic_istream& in, ByteView_t& bytes)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const bool padded = in.PaddedOptionals();
    // Decoding moves a private cursor; the view itself stays at the start of the point until
    // everything has been accepted. The view must be the buffer the stream reads from.
    TrackPointBytes_t b(bytes.Position(), bytes.Position() + bytes.Left());
    std::int32_t latitude = 0, longitude = 0;
    bool hasElevation = false, hasTime = false, hasDepth = false, hasTemperature = false;
    double elevation = 0, depthValue = 0, temperatureValue = 0;
    std::uint32_t seconds = 0;
    bool ok = b.Number(latitude) && b.Number(longitude) && b.Optional(padded, hasElevation, elevation) &&
              b.Optional(padded, hasTime, seconds) && b.Optional(padded, hasDepth, depthValue);
    // Before version 106 there is no temperature in the payload, so the flag stays false and the
    // field is reset below.
    if (ok && in.DataVersion() >= 106) ok = b.Optional(padded, hasTemperature, temperatureValue);
    if (!ok) {
        // Too short: the stream reads what there is and fails as it would have.
        ReadFields(in);
        return false;
    }
    // The setters may throw on values out of range. That is turned into a stream failure here, and
    // the point can be left half filled, which is why callers drop it.
    try {
        position.SetLatitude(latitude);
        position.SetLongitude(longitude);
        glo::Optional_t<double> height;
        TrackPointSetOptional(height, hasElevation, elevation);
        position.SetElevation(height);
        if (hasTime)
            time.Assign(glo::Time_t::FromSeconds(seconds));
        else
            time.Reset();
    } catch (...) {
        in.setstate(std::ios_base::failbit);  // a latitude beyond the poles, a time out of range
        return false;
    }
    TrackPointSetOptional(depth, hasDepth, depthValue);
    TrackPointSetOptional(temperature, hasTemperature, temperatureValue);
    // The view moves on by the bytes decoded, so the stream's next read starts right after this
    // point.
    bytes.Skip(static_cast<std::size_t>(b.At() - bytes.Position()));
    return true;
#else
    (void)bytes;
    ReadFields(in);
    return in.good();
#endif
}

// The order is the payload's and must match TrackPointBytesOut_t::Add and ReadFieldsInPlace. Below
// version 106 the temperature is left untouched, so the point should be a fresh one.
void Trackpoint_t::ReadFields(basic_istream& in)
{
    ReadPosition(in, position);
    ReadOptionalTime(in, time);
    ReadOptionalDouble(in, depth);
    if (in.DataVersion() >= 106) ReadOptionalDouble(in, temperature);
}

// --- summaries

Track_t::Summary_t::Summary_t(const Trackpoint_t& a, const Trackpoint_t& b)
    : box(geo::Box_t::FromSegment(geo::PositionPair_t(a.position, b.position))),
      distance(geo::Distance(a.position, b.position)), count(1), first(a), last(b),
      areaTerm(AreaTermOf(a.position, b.position)),
      lowestLatitude(std::min(a.position.GetLatitude(), b.position.GetLatitude())),
      highestLatitude(std::max(a.position.GetLatitude(), b.position.GetLatitude()))
{
    // The difference is made positive, so a leg whose times run backwards still adds to the
    // duration. A leg with a time missing at either end has none.
    if (a.time.IsSet() && b.time.IsSet())
        duration.Assign(glo::TimeSpan_t(std::fabs(glo::Time_t::Difference(b.time.Get(), a.time.Get()).GetSeconds())));
}

// Joins all that does not depend on order; Append and Prepend then settle the two end points.
void Track_t::Summary_t::Add(const Summary_t& o)
{
    box.Extend(o.box);
    distance += o.distance;
    count += o.count;
    areaTerm += o.areaTerm;
    AddDuration(duration, o.duration);
    // An empty summary starts at the opposite poles, 2^30 for the lowest and -2^30 for the
    // highest, so joining one changes neither limit.
    lowestLatitude = std::min(lowestLatitude, o.lowestLatitude);
    highestLatitude = std::max(highestLatitude, o.highestLatitude);
}

// The end of the following run wins when it has one, while the first point is kept once set.
// Joining an empty summary thus leaves both ends alone.
void Track_t::Summary_t::Append(const Summary_t& following)
{
    Add(following);
    if (!first.IsSet() && following.first.IsSet()) first = following.first;
    if (following.last.IsSet()) last = following.last;
}

void Track_t::Summary_t::Prepend(const Summary_t& preceding)
{
    Add(preceding);
    if (preceding.first.IsSet()) first = preceding.first;
    if (!last.IsSet() && preceding.last.IsSet()) last = preceding.last;
}

// Unset when no leg was timed or the times add up to zero, which also avoids a division by zero.
glo::Optional_t<double> Track_t::Summary_t::Speed() const
{
    if (!duration.IsSet() || duration.Get().GetSeconds() == 0) return {};
    return distance / duration.Get().GetSeconds();
}

// Treats the coordinates as a flat plane and shrinks the result by the cosine of the middle
// latitude. A square of 1000 by 1000 semicircles with a corner at zero has terms adding up to
// 2000000; half of that times the square of the metres per semicircle is about 87 square metres.
double Track_t::Summary_t::Area() const
{
    if (!first.IsSet() || !last.IsSet()) return 0;
    const double m2 = kMetresPerSemicircle * kMetresPerSemicircle;
    const double phi = static_cast<double>((lowestLatitude + highestLatitude) / 2) / kSemicirclesPerRadian;
    // The stored terms cover the legs walked; the ring also needs the leg from the last point back
    // to the first.
    const double closing = AreaTermOf(last.Get().position, first.Get().position);
    // The sum is negative for one direction of travel, so the sign is dropped.
    return std::fabs(0.5 * m2 * std::cos(phi) * (areaTerm + closing));
}

// --- blocks

void Track_t::Block_t::AppendPoint(const Trackpoint_t& p)
{
    // The first point is entered as a leg from itself to itself, which gives the block its box,
    // its ends and a count of 1. Each further leg adds 1, so the count equals the number of
    // points. The leg must be built before the push, while back() is still the previous point.
    summary.Append(points.empty() ? Summary_t(p, p) : Summary_t(points.back(), p));
    points.push_back(p);
}

// The mirror of AppendPoint; the insertion moves every point of the block.
void Track_t::Block_t::PrependPoint(const Trackpoint_t& p)
{
    summary.Prepend(points.empty() ? Summary_t(p, p) : Summary_t(p, points.front()));
    points.insert(points.begin(), p);
}

void Track_t::Block_t::RecomputeSummary()
{
    summary = GetSummary(0, points.size());
}

// A leg is credited to the point it starts from, so the run includes the leg that leaves its last
// point if the block has one. In a block of 100, points [10, 20) give ten legs, a count of 10 and
// point 20 as last; points [95, 100) give four legs and a count of 5.
Track_t::Summary_t Track_t::Block_t::GetSummary(std::size_t firstIndex, std::size_t lastIndex) const
{
    // The walk of leg summaries appended one after the other, without building each leg's summary:
    // every point of the run adds the leg to its successor; the block's last point only counts.
    Summary_t s;
    // For an empty block the subtraction wraps to the largest value, so the minimum is lastIndex,
    // and the range 0 to 0 gives an empty summary.
    const std::size_t legsEnd = std::min(lastIndex, points.size() - 1);
    // When the extent could not be had in one step the box is still empty here, and the loop
    // builds it leg by leg.
    const bool boxDone = legsEnd > firstIndex && RunExtent(points, firstIndex, legsEnd, s.box);
    double seconds = 0;
    bool timed = false;
    // Each point is turned into its unit vector once, for the legs on both sides of it.
    geo::UnitVector_t from = legsEnd > firstIndex ? geo::SemicirclesToUnitVector(points[firstIndex].position) : geo::UnitVector_t();
    for (std::size_t i = firstIndex; i < legsEnd; ++i) {
        const Trackpoint_t& a = points[i];
        const Trackpoint_t& b = points[i + 1];
        if (!boxDone) ExtendBySegment(s.box, a.position, b.position);
        const geo::UnitVector_t to = geo::SemicirclesToUnitVector(b.position);
        s.distance += geo::Distance(from, to);
        from = to;
        s.areaTerm += AreaTermOf(a.position, b.position);
        const std::int32_t la = a.position.GetLatitude();
        const std::int32_t lb = b.position.GetLatitude();
        s.lowestLatitude = std::min(s.lowestLatitude, std::min(la, lb));
        s.highestLatitude = std::max(s.highestLatitude, std::max(la, lb));
        if (a.time.IsSet() && b.time.IsSet()) {
            // Time_t::Difference of two 32-bit counts: exact in a double.
            const std::int64_t difference = static_cast<std::int64_t>(b.time.Get().GetSeconds()) - a.time.Get().GetSeconds();
            seconds += std::fabs(static_cast<double>(difference));
            timed = true;
        }
    }
    if (legsEnd > firstIndex) {
        s.count = static_cast<std::uint32_t>(legsEnd - firstIndex);
        s.first = points[firstIndex];
        s.last = points[legsEnd];
    }
    if (timed) s.duration.Assign(glo::TimeSpan_t(seconds));
    // The run reaches the block's last point, which starts no leg here but still has to be
    // counted.
    if (lastIndex > legsEnd && lastIndex > firstIndex) s.count += 1;
    return s;
}

void Track_t::Block_t::ErasePoints(std::size_t firstIndex, std::size_t lastIndex)
{
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                 points.begin() + static_cast<std::ptrdiff_t>(lastIndex));
    // Limits and boxes cannot be shrunk by subtraction, so the summary is built anew.
    RecomputeSummary();
}

// --- iterators

Track_t::PointIterator_t& Track_t::PointIterator_t::operator++()
{
    // An iterator must not be at the end when it is advanced, since its block is read at once.
    const auto& blocks = track_->Blocks();
    if (point_ + 1 < blocks[block_].points.size()) {
        ++point_;
        return *this;
    }
    ++block_;
    // Point 0 of a later block repeats the point just left, so the step goes from (0, 99) to (1,
    // 1). This relies on every later block holding at least two points, which EraseRun keeps true.
    // Past the last block the index is 0, the form EndPoints has.
    point_ = block_ < blocks.size() ? 1 : 0;
    return *this;
}

// From the end this goes to the last point of the last block, so the track must not be empty; nor
// may the iterator stand on the first point.
Track_t::PointIterator_t& Track_t::PointIterator_t::operator--()
{
    const auto& blocks = track_->Blocks();
    if (block_ >= blocks.size()) {
        block_ = blocks.size() - 1;
        point_ = blocks[block_].points.size() - 1;
        return *this;
    }
    --point_;
    // Point 0 of a later block is the shared copy, and its place is the last index of the block
    // before: (1, 1) steps back to (0, 99).
    if (point_ == 0 && block_ > 0) {
        --block_;
        point_ = blocks[block_].points.size() - 1;
    }
    return *this;
}

// Walks point by point, so the cost grows with n, and n must not lead beyond the end.
Track_t::PointIterator_t Track_t::PointIterator_t::operator+(std::size_t n) const
{
    PointIterator_t it = *this;
    for (std::size_t i = 0; i < n; ++i) ++it;
    return it;
}

bool Track_t::PointIterator_t::operator==(const PointIterator_t& o) const
{
    if (track_ != o.track_) return false;
    if (track_ == nullptr) return true;
    // Whether an iterator is at the end depends on the track's present block count, so two ends
    // are equal whatever indices they hold.
    if (IsEnd() || o.IsEnd()) return IsEnd() && o.IsEnd();
    return block_ == o.block_ && point_ == o.point_;
}

// The second iterator must be reachable by going forward from the first; otherwise the walk runs
// past the end.
std::size_t CountTrackPoints(Track_t::PointIterator_t from, Track_t::PointIterator_t to)
{
    std::size_t n = 0;
    for (; from != to; ++from) ++n;
    return n;
}

// --- the track

Track_t::Track_t() : filter_(new NullFilter_t) {}

// The blocks are shared and not copied, whereas the filter has a single owner and is cloned.
Track_t::Track_t(const Track_t& o)
    : display(o.display), color(o.color), name(o.name), link(o.link), blocks_(o.blocks_), summary_(o.summary_),
      filter_(o.filter_->Clone())
{
}

Track_t& Track_t::operator=(const Track_t& o)
{
    if (this == &o) return *this;
    // Cloned before any member changes, so a throw from the clone leaves this track as it was.
    std::unique_ptr<TrackFilterIntf_t> filter(o.filter_->Clone());
    display = o.display;
    color = o.color;
    name = o.name;
    link = o.link;
    blocks_ = o.blocks_;
    summary_ = o.summary_;
    filter_ = std::move(filter);
    return *this;
}

// The moves and the destructor are defined here, where the filter type is complete; the header
// merely declares it. A moved-from track has neither blocks nor filter.
Track_t::Track_t(Track_t&& other) noexcept = default;
Track_t& Track_t::operator=(Track_t&& other) noexcept = default;
Track_t::~Track_t() = default;

const std::vector<Track_t::Block_t>& Track_t::Blocks() const
{
    static const std::vector<Block_t> none;  // a new or moved-from track
    return blocks_ ? *blocks_ : none;
}

// Every change to existing blocks has to come through here, or it would show in other copies of
// the track. References taken from Blocks() earlier may belong to the shared vector left behind,
// while iterators stay usable because they hold indices.
std::vector<Track_t::Block_t>& Track_t::EditBlocks()
{
    if (!blocks_) {
        blocks_ = std::make_shared<std::vector<Block_t>>();
    } else if (blocks_.use_count() > 1) {
        blocks_ = std::make_shared<std::vector<Block_t>>(*blocks_);
    } else {
        // The last other owner (a snapshot on another thread) read the blocks before it let
        // them go: its reads come before the changes made from here on.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *blocks_;
}

// Updates the track summary without visiting earlier blocks. The last block's old sums are taken
// out, the point is added and the new sums are put back.
void Track_t::AppendPoint(const Trackpoint_t& p)
{
    std::vector<Block_t>& blocks = EditBlocks();
    if (blocks.empty()) {
        blocks.emplace_back();
        summary_.first = p;
    } else if (blocks.back().points.size() == kBlockSize) {
        // The new block opens with the last point of the full one, so that the leg to p falls
        // inside it. Nothing is subtracted in this case, as the old block's sums stay as they are.
        const Trackpoint_t q = blocks.back().points.back();
        Block_t block;
        block.points.push_back(q);
        block.summary = Summary_t(q, q);
        blocks.push_back(std::move(block));
    } else {
        const Summary_t& old = blocks.back().summary;
        summary_.distance -= old.distance;
        if (summary_.duration.IsSet() && old.duration.IsSet())
            summary_.duration.Assign(glo::TimeSpan_t(summary_.duration.Get().GetSeconds() - old.duration.Get().GetSeconds()));
        // Only sums are taken back. The box and the latitude limits can just grow on an append, so
        // extending them again with the same block does no harm.
        summary_.areaTerm -= old.areaTerm;
    }
    Block_t& block = blocks.back();
    block.AppendPoint(p);
    const Summary_t& now = block.summary;
    summary_.distance += now.distance;
    summary_.box.Extend(now.box);
    AddDuration(summary_.duration, now.duration);
    summary_.areaTerm += now.areaTerm;
    summary_.lowestLatitude = std::min(summary_.lowestLatitude, now.lowestLatitude);
    summary_.highestLatitude = std::max(summary_.highestLatitude, now.highestLatitude);
    summary_.last = p;
    // Raised directly and not from the block's count, which includes the shared point.
    summary_.count += 1;
}

// Nothing is appended here: the filter receives the track and the point, and its answer is
// returned. The assertion catches a moved-from track, which has no filter.
bool Track_t::AppendThroughFilter(const Trackpoint_t& p)
{
    glo::Assert(filter_ != nullptr, "GLO_AutoPtr", __LINE__);
    return filter_->AddPoint(*this, p);
}

void Track_t::SetFilter(const TrackFilterIntf_t& filter)
{
    filter_.reset(filter.Clone());
}

void Track_t::ResetFilter()
{
    filter_.reset(new NullFilter_t);
}

// True when block sizes are on average more than 20 points away from 100. Blocks of 100 and 50
// give 0.25 and need repacking; 100, 100 and 50 give about 0.17 and do not. A single block of
// fewer than 80 points also qualifies.
bool Track_t::NeedsRepacking() const
{
    const std::vector<Block_t>& blocks = Blocks();
    if (blocks.empty()) return false;
    double sum = 0;
    // The size is made signed before the subtraction, which would otherwise wrap for blocks below
    // 100 points.
    for (const Block_t& b : blocks)
        sum += std::fabs(static_cast<double>(static_cast<std::int64_t>(b.points.size()) - 100)) * 0.01;
    return sum / static_cast<double>(blocks.size()) > 0.2;
}

void Track_t::Repack()
{
    AssignPoints(Points());
}

// Other tracks that shared the old blocks keep them. A track of 250 points becomes blocks of 100,
// 100 and 52, the later two each starting with a repeated point.
void Track_t::AssignPoints(std::vector<Trackpoint_t> points)
{
    // New blocks: nothing of the old ones is kept, so none is copied.
    blocks_ = std::make_shared<std::vector<Block_t>>();
    std::vector<Block_t>& blocks = *blocks_;
    blocks.clear();
    blocks.reserve(points.size() / (kBlockSize - 1) + 1);
    std::size_t i = 0;
    while (i < points.size()) {
        Block_t block;
        block.points.reserve(kBlockSize);
        // The shared point is taken from the finished block, because its original in the argument
        // has already been moved from.
        if (!blocks.empty()) block.points.push_back(blocks.back().points.back());
        while (block.points.size() < kBlockSize && i < points.size()) block.points.push_back(std::move(points[i++]));
        block.RecomputeSummary();
        blocks.push_back(std::move(block));
    }
    RecomputeSummary();
}

// Needs up-to-date block summaries, since it does not look at the points.
void Track_t::RecomputeSummary()
{
    const std::vector<Block_t>& blocks = Blocks();
    summary_ = Summary_t();
    for (const Block_t& b : blocks) summary_.Append(b.summary);
    // Each block after the first counts its shared point again: 100 + 100 + 52 is 252, and with
    // three blocks the track has 250 points.
    if (summary_.count != 0) summary_.count = summary_.count - static_cast<std::uint32_t>(blocks.size()) + 1;
}

// As within a block, the leg that arrives at the end iterator belongs to the range. The whole
// track is answered from the stored summary; other ranges join a partial head, the stored
// summaries of whole blocks and a partial tail.
Track_t::Summary_t Track_t::GetSummary(PointIterator_t from, PointIterator_t to) const
{
    const std::vector<Block_t>& blocks = Blocks();
    if (from.IsEnd() || from == to) return Summary_t();
    if (from == BeginPoints() && to.IsEnd()) return summary_;
    if (!to.IsEnd() && from.Block() == to.Block()) return blocks[from.Block()].GetSummary(from.Point(), to.Point());
    const Block_t& head = blocks[from.Block()];
    Summary_t s = head.GetSummary(from.Point(), head.points.size());
    const std::size_t endBlock = to.IsEnd() ? blocks.size() : to.Block();
    std::uint32_t boundaries = 0;
    for (std::size_t b = from.Block() + 1; b < endBlock; ++b) {
        s.Append(blocks[b].summary);
        ++boundaries;
    }
    if (!to.IsEnd()) {
        s.Append(blocks[to.Block()].GetSummary(0, to.Point()));
        ++boundaries;
    }
    // Each boundary crossed had its shared point counted on both sides. From (0, 90) to (1, 10)
    // the head counts 10 and the tail 10, less one boundary makes 19 points.
    s.count -= std::min(s.count, boundaries);
    return s;
}

// The last point has no successor and gives an unset result; the end iterator is not accepted.
glo::Optional_t<geo::Vector_t> Track_t::VectorToNext(PointIterator_t at) const
{
    glo::Assert(!at.IsEnd(), "UDB_Track", __LINE__);
    PointIterator_t next = at;
    ++next;
    if (next.IsEnd()) return {};
    return geo::Vector_t(geo::PositionPair_t(at->position, next->position));
}

Track_t::PointIterator_t Track_t::ErasePoint(PointIterator_t at)
{
    PointIterator_t next = at;
    ++next;
    return ErasePoints(at, next);
}

// Erases without repacking and returns the place where the point after the run now stands. Other
// iterators into the track may no longer fit the layout afterwards.
Track_t::PointIterator_t Track_t::EraseRun(PointIterator_t from, PointIterator_t to)
{
    if (from == to || from.IsEnd()) return to;
    std::vector<Block_t>& blocks = EditBlocks();
    // Both ends are taken before any block changes: the iterators index the old layout.
    const bool fromFirst = from == BeginPoints();
    const bool toEnd = to.IsEnd();
    const std::size_t fb = from.Block();
    if (!toEnd && to.Block() == fb) {
        // The point at the end iterator stays, so the block keeps its last point and the next
        // block's copy of it remains right. In a later block the run starts at index 1 or beyond,
        // which spares the shared first point too.
        blocks[fb].ErasePoints(from.Point(), to.Point());
    } else {
        Block_t& head = blocks[fb];
        head.points.erase(head.points.begin() + static_cast<std::ptrdiff_t>(from.Point()), head.points.end());
        head.RecomputeSummary();
        std::size_t tb = toEnd ? blocks.size() : to.Block();
        // The blocks wholly inside the run go, which leaves the tail directly behind the head.
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(fb + 1), blocks.begin() + static_cast<std::ptrdiff_t>(tb));
        tb = fb + 1;
        if (!toEnd) {
            Block_t& tail = blocks[tb];
            tail.points.erase(tail.points.begin(), tail.points.begin() + static_cast<std::ptrdiff_t>(to.Point()));
            tail.RecomputeSummary();
            if (!blocks[fb].points.empty()) {
                // The first point left in the tail becomes the new shared point. With blocks of
                // 100, erasing (0, 60) to (1, 40) leaves 60 points in each; the head takes the
                // tail's first and has 61, making 120 distinct points. If the head is empty, the
                // tail simply becomes the first block.
                blocks[fb].AppendPoint(tail.points.front());
                // A tail holding nothing but the point just shared would break the two-point rule
                // for later blocks.
                if (tail.points.size() < 2) blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(tb));
            }
        }
        // A later block left with only the point it shares with the block before holds no point
        // of its own: it goes too.
        if (blocks[fb].points.size() < (fb == 0 ? 1u : 2u)) blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(fb));
    }
    RecomputeSummary();
    if (fromFirst) return BeginPoints();
    if (toEnd) return EndPoints();
    // The point after the run has moved into the first erased position, either by closing up
    // within the block or by being appended to the head.
    return PointIterator_t(this, fb, from.Point());
}

Track_t::PointIterator_t Track_t::ErasePoints(PointIterator_t from, PointIterator_t to)
{
    PointIterator_t result = EraseRun(from, to);
    if (!NeedsRepacking()) return result;
    const bool atEnd = result.IsEnd();
    // Repacking moves points between blocks, so the position is carried over as an index counted
    // from the start of the track.
    const std::size_t index = atEnd ? 0 : IndexOf(result);
    Repack();
    return atEnd ? EndPoints() : IteratorAt(index);
}

void Track_t::SplicePoints(PointIterator_t position, Track_t& other, PointIterator_t from, PointIterator_t to)
{
    glo::Assert(&other != this, "UDB_Track", __LINE__);
    if (from == to || from.IsEnd()) return;
    // The points are copied out before the erasure, which makes the other track's iterators
    // useless.
    std::vector<Trackpoint_t> moved;
    for (PointIterator_t i = from; i != to; ++i) moved.push_back(*i);
    other.EraseRun(from, to);
    if (other.NeedsRepacking()) other.Repack();
    std::vector<Block_t>& blocks = EditBlocks();
    if (blocks.empty()) {
        blocks.emplace_back();
        // All points go into one block whatever their number; 300 of them give a deviation of 2,
        // and the repacking at the end splits them up.
        blocks.back().points = std::move(moved);
        blocks.back().RecomputeSummary();
    } else {
        // Iterators never stand on the shared first point of a later block, so the insertion
        // keeps every boundary point in place.
        const std::size_t b = position.IsEnd() ? blocks.size() - 1 : position.Block();
        auto& points = blocks[b].points;
        const std::size_t at = position.IsEnd() ? points.size() : position.Point();
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
        blocks[b].RecomputeSummary();
    }
    RecomputeSummary();
    if (NeedsRepacking()) Repack();
}

std::size_t Track_t::IndexOf(PointIterator_t at) const
{
    const std::vector<Block_t>& blocks = Blocks();
    if (at.IsEnd()) return summary_.count;
    std::size_t index = 0;
    // A later block adds one less than its size. With blocks of 100, 100 and 52, point (1, 1) has
    // index 100 + 1 - 1 = 100.
    for (std::size_t b = 0; b < at.Block(); ++b) index += blocks[b].points.size() - (b == 0 ? 0 : 1);
    return index + at.Point() - (at.Block() == 0 ? 0 : 1);
}

// The inverse of IndexOf: index 100 leaves 0 after a first block of 100 and gives (1, 1). An index
// at or beyond the point count gives the end.
Track_t::PointIterator_t Track_t::IteratorAt(std::size_t index) const
{
    const std::vector<Block_t>& blocks = Blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::size_t own = blocks[b].points.size() - (b == 0 ? 0 : 1);
        if (index < own) return PointIterator_t(this, b, index + (b == 0 ? 0 : 1));
        index -= own;
    }
    return EndPoints();
}

std::vector<Trackpoint_t> Track_t::Points() const
{
    const std::vector<Block_t>& blocks = Blocks();
    std::vector<Trackpoint_t> result;
    result.reserve(summary_.count);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        result.insert(result.end(), blocks[b].points.begin() + (b == 0 ? 0 : 1), blocks[b].points.end());
    return result;
}

void Track_t::Write(basic_ostream& out) const
{
    const std::vector<Block_t>& blocks = Blocks();
    bin::WriteLE<std::uint8_t>(out, display ? 1 : 0);
    bin::WriteLE(out, ColorForVersion(color, out.DataVersion()));
    // A reader takes exactly this many points, so the summary's count must agree with the loop
    // below, which skips the shared copies.
    bin::WriteU32(out, summary_.count);
    TrackPointBytesOut_t bytes(out);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t i = b == 0 ? 0 : 1; i < blocks[b].points.size(); ++i) bytes.Add(blocks[b].points[i], out);
    // The points wait in a buffer of their own and must reach the stream before the name does.
    bytes.Flush(out);
    if (out.DataVersion() >= 106) bin::WriteZString(out, name);
    // Last, and only when there is one: a track without a link is stored as before, and a
    // reader that knows no link leaves it unread at the end of the record.
    if (out.DataVersion() >= 106 && !link.empty()) bin::WriteZString(out, link);
}

void Track_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    // Everything is read into a new track, so any early return leaves this one unchanged. On
    // success the filter is replaced as well, by the new track's NullFilter_t.
    Track_t track;
    std::uint8_t flag = 0;
    bin::ReadLE(in, flag);
    track.display = flag != 0;
    ReadColorCode(in, track.color);
    std::uint32_t count = 0;
    bin::ReadU32(in, count);
    // The count comes from the input and is checked against the smallest possible point before it
    // sizes the reservation below.
    if (!CountFits(in, count, kMinTrackpointBytes)) return;
    // Read straight into blocks of the appending layout: no point is copied but the shared ones.
    std::vector<Block_t> blocks;
    blocks.reserve(count / (kBlockSize - 1) + 1);
    // A stream over bytes in memory lets points be decoded in place; with any other buffer the
    // pointer is null and each field goes through the stream.
    auto* view = dynamic_cast<ByteView_t*>(in.rdbuf());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (blocks.empty() || blocks.back().points.size() == kBlockSize) {
            Block_t block;
            block.points.reserve(kBlockSize);
            if (!blocks.empty()) block.points.push_back(blocks.back().points.back());
            blocks.push_back(std::move(block));
        }
        blocks.back().points.emplace_back();
        Trackpoint_t& point = blocks.back().points.back();
        if (view != nullptr) {
            if (!point.ReadFieldsInPlace(in, *view)) return;  // a failure drops the whole track
        } else {
            point.ReadFields(in);
            if (!in.good()) return;
        }
    }
    if (in.DataVersion() >= 106) bin::ReadZString(in, track.name);
    if (!in.good()) return;
    // The record's payload (or the clipboard item) ends with the track; a link follows the name
    // when the bytes go on.
    if (in.DataVersion() >= 106 && in.rdbuf()->sgetc() != std::char_traits<char>::eof()) {
        bin::ReadZString(in, track.link);
        if (!in.good()) return;
    }
    if (count == 1) {
        // A single point is appended, so that its block summary holds it, as after any append.
        track.AppendPoint(blocks.front().points.front());
    } else {
        // Block summaries come first because the track's summary is put together from them.
        for (Block_t& b : blocks) b.RecomputeSummary();
        track.blocks_ = std::make_shared<std::vector<Block_t>>(std::move(blocks));
        track.RecomputeSummary();
    }
    *this = std::move(track);
}

// Compares block by block, so equal points split differently, such as 100 and 52 against 90 and
// 62, make the tracks unequal. Filters and summaries are not compared.
bool SameTrack(const Track_t& a, const Track_t& b)
{
    if (a.display != b.display || a.color != b.color || a.name != b.name || a.link != b.link) return false;
    const auto& x = a.Blocks();
    const auto& y = b.Blocks();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].points != y[i].points) return false;
    return true;
}

} // namespace udb
