// CEL_TidePredict.cpp - one day of a tide station: the time frame and periods, the high and
// low waters around the day found by following the sign of the slope, the corrections of a
// subordinate station, the events of the 24 hours after the start and the heights over them.

#include "cel/tides/CEL_Tides.h"

#include "utl/UTL_Sun.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kFeetToMetres = 0.3048037;
constexpr float kMinuteStep = 0.016666668f;
constexpr double kFinestStep = 0.016666666666666666;
constexpr int kSlopeRetries = 24 * 60;         // a day of one-minute steps
constexpr int kWalkLimit = 2 * 24 * 366 * 2;   // half-hour steps: beyond two years the data is broken

struct Day_t {
    const tide_station_data* station = nullptr;
    tide_workspace ws;
    std::uint32_t yearStart = 0;  // module seconds of 1 January of the reference year
    std::uint32_t start = 0;      // module seconds of the start
    double startHour = 0;
    tide_event events[kTideMaxInternalEvents];
    double uncorrected[kTideMaxInternalEvents] = {};
    int count = 0;
};

bool SlopeInRange(float s, std::int32_t& out)
{
    if (!std::isfinite(s) || std::fabs(s) > 2.0e9f) return false;
    out = static_cast<std::int32_t>(s);
    return true;
}

bool Slope(const Day_t& d, double t, std::int32_t& out)
{
    float s = 0;
    return tide_value(d.ws, *d.station, t, true, s) && SlopeInRange(s, out);
}

// The slope a fine step from the rotor's hour t (the rotor follows with move), turned from the
// walk's cosines and sines where the rotor can, else evaluated.
bool FineSlope(const Day_t& d, tide_slope_rotor& rotor, double t, int step, double sign, bool move, std::int32_t& out)
{
    float s = 0;
    if (rotor.valid && rotor.t == t && tide_rotor_slope(d.ws, rotor, step, sign, move, s)) return SlopeInRange(s, out);
    rotor.valid = false;
    return Slope(d, t + sign * kTideFineSteps[step], out);
}

// The walk ends near the turn, where it ends depending on where it began: two days that meet
// near a turn could each place it in the other's half and lose it. Near a turn the slope is
// nearly a straight line in time: its zero within three minutes about the walk's end, by two
// steps of false position, places the turn to a fraction of a second, the same from either side.
bool Sharpen(const Day_t& d, double& t, tide_slope_rotor& rotor)
{
    constexpr int kThreeMinutes = 4;  // kTideFineSteps[4] = 0.05
    double lo = t - kTideFineSteps[kThreeMinutes], hi = t + kTideFineSteps[kThreeMinutes];
    std::int32_t a = 0, b = 0;
    if (!FineSlope(d, rotor, t, kThreeMinutes, -1, false, a) || !FineSlope(d, rotor, t, kThreeMinutes, 1, false, b))
        return false;
    if ((a > 0) == (b > 0) || a == b) return true;
    const auto zero = [&] { return lo + (hi - lo) * (static_cast<double>(a) / (static_cast<double>(a) - b)); };
    for (int i = 0; i < 2; ++i) {
        const double mid = zero();
        std::int32_t m = 0;
        if (!Slope(d, mid, m)) return false;
        if (m == 0) {
            t = mid;
            return true;
        }
        if ((m > 0) == (a > 0)) {
            lo = mid;
            a = m;
        } else {
            hi = mid;
            b = m;
        }
    }
    t = zero();
    return true;
}

// The fine step of a step of the halving (its size), or -1.
int FineStep(double x)
{
    for (int k = 0; k < 4; ++k)
        if (std::fabs(x) == kTideFineSteps[k]) return k;
    return -1;
}

// One high or low water from hour t, walking with step x (+-0.5 hour) and halving it after the
// slope first changes sign. `found` is the uncorrected time of the event.
bool FindExtremum(const Day_t& d, double t, double x, tide_event& event, double& found)
{
    std::int32_t c = 0;
    if (!Slope(d, t, c)) return false;
    for (int i = 0; c == 0; ++i) {
        if (i == kSlopeRetries) return false;
        t += kMinuteStep;
        if (!Slope(d, t, c)) return false;
    }
    event.type = ((x > 0 && c > 0) || (x <= 0 && c <= 0)) ? kTideHigh : kTideLow;
    bool reversed = false;
    tide_slope_rotor rotor;
    for (int i = 0; std::fabs(x) > kFinestStep; ++i) {
        if (i == kWalkLimit) return false;
        // The half-hour steps up to the first change of sign go by the cheaper walk where it can.
        if (!reversed) {
            bool turned = false;
            const int n = tide_slope_walk(d.ws, *d.station, t, x, c > 0, kWalkLimit - i, turned, &rotor);
            if (n < 0) return false;
            if (n > 0) {
                i += n - 1;
                if (turned) {
                    x = -x / 2;
                    reversed = true;
                    c = c > 0 ? 0 : 1;  // the sign of the slope found
                }
                continue;
            }
        }
        // The halvings after the walk turned are fine steps the rotor takes.
        std::int32_t e = 0;
        const int step = FineStep(x);
        if (step >= 0 ? !FineSlope(d, rotor, t, step, x > 0 ? 1 : -1, true, e) : (rotor.valid = false, !Slope(d, t + x, e)))
            return false;
        t += x;
        if ((e > 0) != (c > 0)) {
            x = -x / 2;
            reversed = true;
        } else if (reversed) {
            x /= 2;
        }
        c = e;
    }
    if (!Sharpen(d, t, rotor)) return false;
    found = t;
    event.time = static_cast<float>(t);
    return tide_value(d.ws, *d.station, t, false, event.height);
}

void ApplyCorrections(const tide_corrections& c, tide_event& e)
{
    const bool high = e.type == kTideHigh;
    e.time += (high ? c.hw_time : c.lw_time) / 60.0f;
    e.height = (high ? c.hw_height : c.lw_height) * 0.1f + ((high ? c.hw_ratio : c.lw_ratio) * 0.01f) * e.height;
}

bool FindCorrected(const Day_t& d, double t, double x, tide_event& e, double& found)
{
    if (!FindExtremum(d, t, x, e, found)) return false;
    if (d.station->kind != kTideKindSimplified) ApplyCorrections(d.station->corrections, e);
    return true;
}

void Keep(Day_t& d, const tide_event& e, double found)
{
    d.events[d.count] = e;
    d.uncorrected[d.count] = found;
    ++d.count;
}

// Forward from the last found time while the window is not yet passed.
bool SearchForward(Day_t& d, double from, double end, double keepFrom)
{
    double last = from;
    float lastTime = -1e30f;
    while (d.count < kTideMaxInternalEvents && lastTime < end) {
        tide_event e;
        double found = 0;
        if (!FindCorrected(d, last + 0.5, 0.5, e, found)) return false;
        last = found;
        lastTime = e.time;
        if (e.time >= keepFrom) Keep(d, e, found);
    }
    return true;
}

bool FindEvents(Day_t& d)
{
    const double b = d.ws.midnight;
    tide_event e;
    double found = 0;
    if (!FindCorrected(d, b, -0.5, e, found)) return false;
    if (e.time > b && !FindCorrected(d, found - 0.5, -0.5, e, found)) return false;
    Keep(d, e, found);
    if (!SearchForward(d, found, b + 24, -1e30)) return false;
    if (d.startHour == b) return true;
    --d.count;
    if (!FindCorrected(d, b + 24, -0.5, e, found)) return false;
    // A turn at midnight that the first pass found just after it (and dropped) is what the
    // backward search from midnight finds when it starts on a flat slope: it is the second
    // pass's to keep.
    if (e.time >= b + 24) Keep(d, e, found);
    return SearchForward(d, found, d.startHour + 24, b + 24);
}

// Alternately the highest remaining high water and the lowest remaining low water.
void SelectEvents(const Day_t& d, std::int32_t offset, tide_out_event* out, int capacity)
{
    bool taken[kTideMaxInternalEvents] = {};
    int candidates = 0;
    for (int i = 0; i < d.count; ++i) {
        const double t = d.events[i].time;
        if (t > d.startHour && t <= d.startHour + 24) ++candidates;
        else taken[i] = true;
    }
    const int m = candidates < capacity ? candidates : capacity;
    const auto extreme = [&](bool high) {
        int best = -1;
        for (int i = 0; i < d.count; ++i) {
            if (taken[i] || (d.events[i].type == kTideHigh) != high) continue;
            if (best < 0 || (high ? d.events[i].height > d.events[best].height
                                  : d.events[i].height < d.events[best].height))
                best = i;
        }
        return best;
    };
    int slot = 0;
    // Once one kind has run out the rest are of the other: a day of three turns, low, high,
    // low, keeps both lows (a pick that added nothing would lose the last one).
    for (int pick = 0; slot < m; ++pick) {
        const bool high = pick % 2 == 0;
        int best = extreme(high);
        if (best < 0) best = extreme(!high);
        if (best < 0) break;
        taken[best] = true;
        const tide_event& e = d.events[best];
        out[slot].type = e.type;
        if (d.station->kind == kTideKindSimplified) {
            out[slot].time = static_cast<std::int32_t>(d.start) + static_cast<std::int32_t>((e.time - d.startHour) * 3600);
            out[slot].height = e.height;
        } else {
            out[slot].time = static_cast<std::int32_t>(d.yearStart) + offset +
                             static_cast<std::int32_t>(static_cast<float>(e.time) * 3600.0f);
            out[slot].height = static_cast<float>(e.height * kFeetToMetres);
        }
        ++slot;
    }
    for (; slot < capacity; ++slot) out[slot] = tide_out_event{};
}

// Height between two events by half a cosine wave.
bool InterpolatedHeight(const Day_t& d, double t, int& pair, float& h)
{
    while (pair + 1 < d.count && d.events[pair + 1].time < t) ++pair;
    if (pair + 1 >= d.count) return false;
    const tide_event& a = d.events[pair];
    const tide_event& b = d.events[pair + 1];
    const double range = std::fabs(b.height - a.height);
    const double low = a.height < b.height ? a.height : b.height;
    const double omega = 3.14159265358979 / (b.time - a.time);
    const double phase = a.height >= b.height ? 0 : 3.14159265358979;
    h = static_cast<float>((std::cos(omega * (t - a.time) + phase) + 1) / 2 * range + low);
    return true;
}

bool SampleHeights(const Day_t& d, float* heights, int count)
{
    const double scale = d.station->kind == kTideKindSimplified ? 1.0 : kFeetToMetres;
    if (!d.station->interpolated) {
        if (!tide_value_series(d.ws, *d.station, d.startHour, count > 1 ? 24.0 / (count - 1) : 0, count, heights))
            return false;
        for (int k = 0; k < count; ++k) heights[k] = static_cast<float>(heights[k] * scale);
        return true;
    }
    int pair = 0;
    for (int k = 0; k < count; ++k) {
        const double t = d.startHour + (count > 1 ? k * 24.0 / (count - 1) : 0);
        float h = 0;
        if (!InterpolatedHeight(d, t, pair, h)) return false;
        heights[k] = static_cast<float>(h * scale);
    }
    return true;
}

// The reference year of a moment: its own, but the previous one on 1 January.
int ReferenceYear(const utl_date_type& date)
{
    return date.month == 1 && date.day == 1 ? date.year - 1 : date.year;
}

double Hours(std::uint32_t seconds, std::uint32_t yearStart)
{
    return (static_cast<double>(seconds) - static_cast<double>(yearStart)) / 3600.0;
}

// The set-up of kinds 0 and 2: periods, the day's midnight and where each set's time starts.
bool SetUp(Day_t& d, std::uint32_t start, std::int32_t offset)
{
    const bool atMidnight = start % 86400 == 0;
    const std::int64_t shiftedWide = static_cast<std::int64_t>(start) - offset;
    if (shiftedWide < 86400 || shiftedWide > 0xFFFFFFFFLL) return false;
    const auto shifted = static_cast<std::uint32_t>(shiftedWide);
    utl_date_type date{};
    utl_convert_date_seconds(date, shifted, 0, 1);
    const int year = ReferenceYear(date);
    d.yearStart = tide_day_start(year, 1, 1);
    d.startHour = Hours(shifted, d.yearStart);
    const double m = Hours(shifted - shifted % 86400, d.yearStart);
    tide_workspace& ws = d.ws;
    ws.ios = d.station->kind == kTideKindIos;
    ws.midnight = atMidnight ? d.startHour : m;
    const int last = tide_month_days(date.year, date.month);
    if (!ws.ios) ws.period_code = date.month == 1 && date.day == 1 ? 1 : (date.month == 1 && date.day == 2 ? 2 : 0);
    else ws.period_code = date.day == last ? 1 : (date.day == 1 ? 2 : 0);
    ws.switch_hour = ws.period_code == 1 ? m + 24 : m;
    if (!ws.ios) {
        ws.set_offset[0] = 0;
        ws.set_offset[1] = ws.period_code == 1 ? Hours(tide_day_start(year + 1, 1, 1), d.yearStart)
                                               : -Hours(d.yearStart, tide_day_start(year - 1, 1, 1));
        return tide_prepare_constituents(*d.station, ws, year, 1, 1);
    }
    ws.sin_lat = tide_ios_sin_latitude(d.station->latitude);
    ws.set_offset[0] = Hours(tide_day_start(date.year, date.month, 16), d.yearStart);
    int mo = date.month + (ws.period_code == 1 ? 1 : -1), yr = date.year;
    if (mo < 1) mo = 12, --yr;
    if (mo > 12) mo = 1, ++yr;
    ws.set_offset[1] = Hours(tide_day_start(yr, mo, 16), d.yearStart);
    return tide_prepare_constituents(*d.station, ws, date.year, date.month, date.day);
}

// The set-up of kind 1: hours of the local day, less the extra offset.
bool SetUpSimplified(Day_t& d, std::uint32_t start, std::int32_t offset)
{
    d.start = start;
    const double shift = static_cast<std::uint32_t>(offset) / 3600.0;
    d.startHour = (start % 86400) / 3600.0 - shift;
    d.ws.midnight = -shift;
    d.ws.shm.day_start = d.ws.midnight;
    const bool ok = tide_shm_prepare(*d.station, d.ws.shm, start - start % 86400);
    d.ws.shm.day_start = d.ws.midnight;
    return ok;
}

} // namespace

bool tide_predict(const tide_station_data& station, std::uint32_t start, std::int32_t offset, tide_out_event* events,
                  int capacity, float* heights, int count)
{
    if (station.kind > kTideKindIos) return false;
    Day_t d;
    d.station = &station;
    const bool ready = station.kind == kTideKindSimplified ? SetUpSimplified(d, start, offset) : SetUp(d, start, offset);
    if (!ready || !FindEvents(d)) return false;
    if (events != nullptr && capacity > 0) SelectEvents(d, offset, events, capacity);
    if (heights != nullptr && count > 0 && !SampleHeights(d, heights, count)) return false;
    return true;
}
