#ifndef UDB_TRACKFILTER_H
#define UDB_TRACKFILTER_H
// UDB_TrackFilter.h - the point filters of a track: every offered point is appended, and the point
// before it is removed again unless the filter's rule made it an anchor (a point that stays).
//
// The filter remembers its points by their index in the track (counted from the first point), so a
// filter copied with its track refers to the copy, and no block change can leave it dangling.

#include "udb/UDB_Track.h"

#include <array>
#include <cstdint>

namespace udb {

class TrackFilterIntf_t {
public:
    enum FilterMethod_t : std::int32_t { kEveryPoint = 0, kByTime = 1, kByDistance = 2, kAutomatic = 3 };

    virtual ~TrackFilterIntf_t() = default;
    // Appends the point; true when a point that was already in the track was removed.
    virtual bool AddPoint(Track_t& track, const Trackpoint_t& point) = 0;
    virtual TrackFilterIntf_t* Clone() const = 0;
};

class TrackFilter_t : public TrackFilterIntf_t {
public:
    static constexpr std::int64_t kNoPoint = -1;

    bool restart = true;
    std::int64_t last = kNoPoint;    // index of the point appended most recently
    std::int64_t anchor = kNoPoint;  // index of the latest anchor

protected:
    // The common frame; Keep decides, given the track whose last point is the new one.
    bool AddThroughRule(Track_t& track, const Trackpoint_t& point);
    virtual void OnFirstPoint(const Trackpoint_t&) {}
    virtual bool Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t& point) = 0;
    virtual void ResetAccumulators() = 0;
};

class NullFilter_t : public TrackFilter_t {
public:
    bool AddPoint(Track_t& track, const Trackpoint_t& point) override;
    TrackFilterIntf_t* Clone() const override { return new NullFilter_t(*this); }

protected:
    bool Keep(Track_t&, Track_t::PointIterator_t, const Trackpoint_t&) override { return true; }
    void ResetAccumulators() override {}
};

class DistanceFilter_t : public TrackFilter_t {
public:
    explicit DistanceFilter_t(double thresholdMetres) : threshold(thresholdMetres) {}
    bool AddPoint(Track_t& track, const Trackpoint_t& point) override { return AddThroughRule(track, point); }
    TrackFilterIntf_t* Clone() const override { return new DistanceFilter_t(*this); }

    double threshold;
    double travelled = 0;

protected:
    bool Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t& point) override;
    void ResetAccumulators() override { travelled = 0; }
};

class TimeFilter_t : public TrackFilter_t {
public:
    explicit TimeFilter_t(double thresholdSeconds) : threshold(thresholdSeconds) {}
    bool AddPoint(Track_t& track, const Trackpoint_t& point) override { return AddThroughRule(track, point); }
    TrackFilterIntf_t* Clone() const override { return new TimeFilter_t(*this); }

    double elapsed = 0;
    double threshold;

protected:
    bool Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t& point) override;
    void ResetAccumulators() override { elapsed = 0; }
};

class AutoFilter_t : public TrackFilter_t {
public:
    // Level 0, 1 or 2: deviation limits 25, 15 and 7.5 metres.
    explicit AutoFilter_t(std::int32_t level);
    bool AddPoint(Track_t& track, const Trackpoint_t& point) override { return AddThroughRule(track, point); }
    TrackFilterIntf_t* Clone() const override { return new AutoFilter_t(*this); }

    double climb = 0;
    double deviation = 0;
    double drift = 0;
    double threshold;
    glo::Optional_t<glo::Time_t> turnStart;
    double heading = 0;
    bool turning = false;
    std::array<double, 2> velocity{{0, 0}};
    std::array<double, 3> altitudes{{0, 0, 0}};

protected:
    void OnFirstPoint(const Trackpoint_t& point) override;
    bool Keep(Track_t& track, Track_t::PointIterator_t previous, const Trackpoint_t& point) override;
    void ResetAccumulators() override { climb = deviation = drift = 0; }

private:
    void ReAnchor();
    void Turns(double bearing, double speed, const Trackpoint_t& point);
    bool KeepsByAltitude(double altitude);
};

} // namespace udb

#endif
