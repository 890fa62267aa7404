#ifndef UDB_TRACK_H
#define UDB_TRACK_H
// UDB_Track.h - tracks: points in blocks of up to 100 with a running summary per block and per
// track, point iterators across blocks, editing, and the payload.
//
// Payload (after the key): u8 display, i32 colour (0-17), u32 N, N points, Z name (from data
// version 106). Point: i32 latitude, i32 longitude, opt-double altitude, opt-time time,
// opt-double depth, opt-double temperature (from 106). From 106 a Z link may follow the name
// (written only when the track has one, so a track without a link is stored as before).

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "udb/UDB_Stream.h"
#include "udb/UDB_Waypoint.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {

class TrackFilterIntf_t;
class ByteView_t;

class Trackpoint_t {
public:
    Trackpoint_t() = default;
    Trackpoint_t(const geo::Position_t& position_, const glo::Optional_t<glo::Time_t>& time_,
                 const glo::Optional_t<double>& depth_ = {}, const glo::Optional_t<double>& temperature_ = {})
        : position(position_), time(time_), depth(depth_), temperature(temperature_)
    {
    }
    bool operator==(const Trackpoint_t& other) const;

    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);
    // Reads straight into the fields; for fresh points whose caller drops them on failure.
    void ReadFields(basic_istream& in);
    // The same from bytes held in memory, read in place; false (the stream failed) on an error.
    bool ReadFieldsInPlace(basic_istream& in, ByteView_t& bytes);

    geo::Position_t position;
    glo::Optional_t<glo::Time_t> time;
    glo::Optional_t<double> depth;
    glo::Optional_t<double> temperature;
};

class Track_t {
public:
    static constexpr std::size_t kBlockSize = 100;

    struct Summary_t {
        Summary_t() = default;
        // The leg from a to b.
        Summary_t(const Trackpoint_t& a, const Trackpoint_t& b);

        void Add(const Summary_t& other);
        void Append(const Summary_t& following);
        void Prepend(const Summary_t& preceding);
        glo::Optional_t<double> Speed() const;
        // Square metres of the run closed from its last point back to its first.
        double Area() const;

        geo::Box_t box;
        double distance = 0;
        std::uint32_t count = 0;
        glo::Optional_t<glo::TimeSpan_t> duration;
        glo::Optional_t<Trackpoint_t> first;
        glo::Optional_t<Trackpoint_t> last;
        double areaTerm = 0;
        std::int32_t lowestLatitude = 1 << 30;
        std::int32_t highestLatitude = -(1 << 30);
    };

    struct Block_t {
        void AppendPoint(const Trackpoint_t& p);
        void PrependPoint(const Trackpoint_t& p);
        void RecomputeSummary();
        // Points [first, last) of the block.
        Summary_t GetSummary(std::size_t first, std::size_t last) const;
        void ErasePoints(std::size_t first, std::size_t last);

        std::vector<Trackpoint_t> points;
        Summary_t summary;
    };

    // A point of the track: a block index and a point index; the end has the block count and 0.
    class PointIterator_t {
    public:
        PointIterator_t() = default;
        PointIterator_t(const Track_t* track, std::size_t block, std::size_t point)
            : track_(track), block_(block), point_(point)
        {
        }
        PointIterator_t& operator++();
        PointIterator_t& operator--();
        PointIterator_t operator+(std::size_t n) const;
        bool operator==(const PointIterator_t& o) const;
        bool operator!=(const PointIterator_t& o) const { return !(*this == o); }
        // Only an iterator standing on a point of its track may be read: one of the end, or of a
        // point the track has lost since, is its caller's fault (checked in debug builds).
        const Trackpoint_t& operator*() const
        {
            assert(track_ != nullptr && block_ < track_->Blocks().size() && point_ < track_->Blocks()[block_].points.size());
            return track_->Blocks()[block_].points[point_];
        }
        const Trackpoint_t* operator->() const { return &**this; }
        bool IsEnd() const { return track_ == nullptr || block_ >= track_->Blocks().size(); }
        std::size_t Block() const { return block_; }
        std::size_t Point() const { return point_; }

    private:
        const Track_t* track_ = nullptr;
        std::size_t block_ = 0;
        std::size_t point_ = 0;
    };

    Track_t();
    Track_t(const Track_t& other);
    Track_t& operator=(const Track_t& other);
    Track_t(Track_t&& other) noexcept;
    Track_t& operator=(Track_t&& other) noexcept;
    ~Track_t();

    void AppendPoint(const Trackpoint_t& p);
    bool AppendThroughFilter(const Trackpoint_t& p);
    void SetFilter(const TrackFilterIntf_t& filter);
    void ResetFilter();
    const TrackFilterIntf_t& GetFilter() const { return *filter_; }

    bool NeedsRepacking() const;
    void Repack();
    void RecomputeSummary();
    Summary_t GetSummary(PointIterator_t from, PointIterator_t to) const;
    const Summary_t& GetSummary() const { return summary_; }
    glo::Optional_t<geo::Vector_t> VectorToNext(PointIterator_t at) const;

    PointIterator_t ErasePoint(PointIterator_t at);
    PointIterator_t EraseRun(PointIterator_t from, PointIterator_t to);
    PointIterator_t ErasePoints(PointIterator_t from, PointIterator_t to);
    // Moves the points [from, to) of the other track into this one, before the position (at the
    // end when it is the end). Both tracks are repacked when they need it.
    void SplicePoints(PointIterator_t position, Track_t& other, PointIterator_t from, PointIterator_t to);

    PointIterator_t BeginPoints() const { return PointIterator_t(this, 0, 0); }
    PointIterator_t EndPoints() const { return PointIterator_t(this, Blocks().size(), 0); }
    // Index of a point counted from the first (shared points once), and back.
    std::size_t IndexOf(PointIterator_t at) const;
    PointIterator_t IteratorAt(std::size_t index) const;
    std::size_t PointCount() const { return summary_.count; }
    // The distinct points in order.
    std::vector<Trackpoint_t> Points() const;
    // Replaces every point (one block build; the filter is kept).
    void AssignPoints(std::vector<Trackpoint_t> points);

    // Copies of a track share its blocks until one of them changes its points, so that a copy
    // is cheap (a snapshot for writing on another thread) and never sees the other's changes.
    const std::vector<Block_t>& Blocks() const;
    const std::string& GetName() const { return name; }

    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);

    bool display = true;
    Color_t color = 0;
    std::string name;
    std::string link;  // the address a track file gave for the track (GPX "link" or "url")

private:
    // The blocks for a change: copied first while another track shares them.
    std::vector<Block_t>& EditBlocks();

    std::shared_ptr<std::vector<Block_t>> blocks_;
    Summary_t summary_;
    std::unique_ptr<TrackFilterIntf_t> filter_;
};

using TrackPoint_t = Trackpoint_t;
std::size_t CountTrackPoints(Track_t::PointIterator_t from, Track_t::PointIterator_t to);
// Equal display flags, colours, names, links, block layouts and points.
bool SameTrack(const Track_t& a, const Track_t& b);

// The smallest point payload (header version 102, data version 106).
constexpr std::size_t kMinTrackpointBytes = 4 + 4 + 1 + 1 + 1;

} // namespace udb

#endif
