#ifndef CEL_TIDES_H
#define CEL_TIDES_H
// CEL_Tides.h - the tide prediction module: harmonic stations (kind 0, yearly astronomical
// arguments with Schureman node factors; kind 2, monthly arguments with IOS satellite
// corrections) predicted one day at a time into high and low waters and a height series.
//
// Plain functions over plain structures; no Qt and no map access. Angles are degrees, heights
// feet inside the module and metres in its output. Module time is seconds since 1989-12-31
// 00:00 of the station's local calendar. Every routine reports success as a boolean.

#include <cstdint>
#include <vector>

constexpr int kTideConstituentCount = 203;
constexpr int kTideBaseCount = 11;
constexpr int kTideArgCount = 12;
constexpr int kTideMaxInternalEvents = 28;
// Kinds of station the module reads.
constexpr std::uint8_t kTideKindHarmonic = 0, kTideKindSimplified = 1, kTideKindIos = 2;
// Output event types.
constexpr std::uint8_t kTideLow = 0, kTideHigh = 1, kTideNone = 2;

// One harmonic constant of a station.
struct tide_constituent_rec {
    std::uint32_t phase = 0;      // binary angle, 2^32 = 360 degrees
    std::uint8_t number = 0;      // 0 to 202
    std::uint16_t amplitude = 0;  // thousandths of a foot
};

// Corrections of a subordinate station's high and low waters (neutral by default).
struct tide_corrections {
    std::int16_t hw_time = 0, lw_time = 0;       // minutes
    std::uint16_t hw_ratio = 100, lw_ratio = 100; // percent
    std::int16_t hw_height = 0, lw_height = 0;   // tenths of a foot
};

// The record of a station of the simplified harmonic method (kind 1).
struct tide_shm_record {
    std::int16_t time_offset = 0;   // minutes
    std::uint16_t z0 = 0;           // x 0.001 m with flags_a bit 6, else x 0.01 m
    std::uint8_t flags_a = 0;
    std::uint8_t flags_b = 0;       // bit 0 amplitudes in mm (else cm); 2 mean-level table; 3-4 shallow
                                    // water; 5 spring-neap levels; 6 seasonal corrections
    std::uint32_t phase[6] = {};    // binary angles: M2, S2, K1, O1, then F4 and F6
    std::uint32_t amplitude[6] = {};  // M2, S2, K1, O1 (scaled by flags_b bit 0), then f4 and f6 (x 0.001)
    std::uint32_t seasonal_index = 0;
    std::uint8_t seasonal_selector = 0;  // bits 0-1 M2 phase, 2-3 S2 phase, 4-5 M2 and 6-7 S2 amplitude
    std::uint8_t spring_neap = 0;        // bits 0-2: the lag in days
};

// The station's tables as the map holds them (values already divided by their divisors).
struct tide_shm_tables {
    void* context = nullptr;
    // Seasonal value of a month (1-12): selector 0 M2 phase, 2 S2 phase (binary angles in
    // `angle`), 4 M2 amplitude, 6 S2 amplitude (metres in `value`).
    bool (*seasonal)(void* context, int month, int selector, std::uint32_t& angle, double& value) = nullptr;
    bool (*mean_level)(void* context, int month, double& value) = nullptr;
    // The mean level `days` (0-7) from spring tide.
    bool (*spring_neap)(void* context, int days, double& value) = nullptr;
};

struct tide_station_data {
    std::uint8_t kind = kTideKindHarmonic;
    bool interpolated = false;  // heights between events by the cosine rule
    std::int32_t latitude = 0;  // semicircles (kind 2 only)
    std::uint16_t z0 = 0;       // mean level, thousandths of a foot
    const tide_constituent_rec* constituents = nullptr;
    std::uint16_t count = 0;
    tide_corrections corrections;
    const tide_shm_record* simplified = nullptr;  // kind 1
    tide_shm_tables tables;                        // kind 1
};

// A day of the simplified method.
struct tide_shm_day {
    double group[3][8] = {};    // per day: negated arguments of the M2, S2, K1, O1 groups, their amplitudes
    double z0 = 0;
    double h[4] = {}, g[4] = {};  // amplitudes (m) and phases (degrees) of M2, S2, K1, O1
    double f4 = 0, F4 = 0, f6 = 0, F6 = 0;
    double seasonal[3][5] = {};  // per month: M2 phase, S2 phase, M2 amplitude, S2 amplitude, mean level
    double spring_neap[4] = {};  // yesterday, today, tomorrow, the day after (at noon)
    unsigned present = 0;        // 1, 2, 4, 8: seasonal tables; 16 mean level; 32 spring-neap levels
    int year = 0, month = 0, day = 0;
    double day_start = 0;        // hours
};

// Speed (degrees per hour), argument V + u (degrees) and node factor of one constituent.
struct tide_speed_arg {
    float speed = 0, arg = 0, f = 1;
};

// The astronomical arguments of one period and the base constituents computed from them.
struct tide_astro {
    float a[kTideArgCount] = {};
    float p_mid = 0;      // kind 0: perigee at mid-period
    bool ios = false;     // filled by the kind 2 formulas
    float sin_lat = 0;    // kind 2: sine of the station latitude (at least 5 degrees away from 0)
    tide_speed_arg base[kTideBaseCount];
};

// A found high or low water in the kind's hours.
struct tide_event {
    std::uint8_t type = kTideLow;
    float height = 0;
    float time = 0;
};

// What one call of tide_predict needs for its day.
struct tide_workspace {
    bool ios = false;
    int period_code = 0;        // 0 one period, 1 the following too, 2 the preceding too
    double midnight = 0;        // B: the day's midnight in reference hours
    double switch_hour = 0;     // where the sets change
    double set_offset[2] = {};  // reference hours at which each set's own time starts
    int periods = 1;
    std::uint16_t n = 0;
    std::vector<float> arrays;  // speeds, then arguments, then node factors, n x periods each
    std::vector<double> terms;  // per set and constituent: f x amplitude (feet), then V + u - g (degrees)
    std::vector<double> half_hour;  // set 0 per constituent: f x amplitude x speed, then the cosine and sine of half an hour's turn
    // Set 0 per step of kTideFineSteps: the cosines, then the sines of each constituent's turn.
    std::vector<double> fine_turns;
    float sin_lat = 0;
    tide_shm_day shm;
    const float* speed(int set) const { return arrays.data() + set * n; }
    const float* arg(int set) const { return arrays.data() + (periods + set) * n; }
    const float* f(int set) const { return arrays.data() + (2 * periods + set) * n; }
};

// An output high or low water.
struct tide_out_event {
    std::uint8_t type = kTideNone;
    std::int32_t time = 0;  // module seconds
    float height = 0;       // metres
};

// The coded tables (CEL_TideTables.cpp): the 16-bit locator of a number (top bit: a basic
// coding; 0 for the 3.5 x M2 rule and out of range), the coding a locator points at, and the
// coding of base constituent j.
std::uint16_t tide_table_entry(int number);
const std::uint8_t* tide_table_coding(std::uint16_t entry);
const std::uint8_t* tide_base_coding(int index);
// The IOS satellite terms of a constituent number: a count and the terms' bytes (null: none).
const std::uint8_t* tide_ios_satellites(int number, int& count);

// The number of a constituent by its name (the standard set: M2, S2, N2, K1 ...) or else by its
// speed in degrees an hour, when exactly one other constituent has that speed; -1 otherwise.
int tide_number_of(const char* name, double speed);

// Module time of 00:00 on a calendar date (false outside the time base).
bool tide_date_seconds(std::uint32_t& seconds, int year, int month, int day);
// The same with 0 outside the time base, and the days of a month.
std::uint32_t tide_day_start(int year, int month, int day);
int tide_month_days(int year, int month);

void tide_astro_args(std::uint32_t time, tide_astro& astro);
void tide_astro_args_ios(std::uint32_t time, tide_astro& astro);
bool tide_base_constituents(std::uint32_t time, tide_astro& astro);
bool tide_node_factor(const std::uint8_t* coding, const tide_astro& astro, float& f);
bool tide_ios_nodal(const std::uint8_t* coding, const tide_astro& astro, int number, tide_speed_arg& out);
bool tide_constituent(const tide_astro& astro, int number, tide_speed_arg& out);
// Sine of the latitude as kind 2 uses it: at least 5 degrees away from the equator.
float tide_ios_sin_latitude(std::int32_t latitude);
// Fills the per-period arrays for the period of the given date (and its neighbour by the
// workspace's period code).
bool tide_prepare_constituents(const tide_station_data& station, tide_workspace& ws, int year, int month, int day);
bool tide_harmonic_value(int set, bool slope, const tide_workspace& ws, const tide_station_data& station,
                         double hour, float& value);
bool tide_value(const tide_workspace& ws, const tide_station_data& station, double hour, bool slope, float& value);
// Heights (feet, or metres for kind 1) at hours t0 + k dt, k < count, as tide_value gives them.
// The coarse walk of the turn search: from hour t, steps of dt (+-0.5) while the slope keeps
// the sign `positive`, at most limit steps, each constituent's angle turned by half an hour
// instead of evaluated afresh. Stops before a step into a blend between periods or onto the
// adjacent set (where the caller goes on with tide_value); t ends at the last hour evaluated.
// The steps taken, the last one the first of the other sign when turned is set; -1 for a slope
// out of range (as tide_value's caller would refuse it).
// Each constituent's cosine and sine at hour t (set 0), as the walk leaves them: the slope a
// fine step away is then a turn of each, not an evaluation afresh.
struct tide_slope_rotor {
    double t = 0;
    std::vector<double> x, y;
    bool valid = false;
};
// The steps whose turns the workspace keeps: the halvings of the walk's half hour down to the
// finest, and three minutes.
constexpr double kTideFineSteps[] = {0.25, 0.125, 0.0625, 0.03125, 0.05};
constexpr int kTideFineStepCount = 5;

int tide_slope_walk(const tide_workspace& ws, const tide_station_data& station, double& t, double dt, bool positive,
                    int limit, bool& turned, tide_slope_rotor* rotor = nullptr);
// The slope (as tide_value gives it, x 65536) at rotor.t + sign x kTideFineSteps[step]; with move
// the rotor goes there. False when the rotor cannot tell it (not valid, or an hour of the blend
// or the adjacent set): the rotor is then no longer valid and the caller evaluates instead.
bool tide_rotor_slope(const tide_workspace& ws, tide_slope_rotor& rotor, int step, double sign, bool move, float& slope);
bool tide_value_series(const tide_workspace& ws, const tide_station_data& station, double t0, double dt, int count,
                       float* heights);

// The simplified method: a day's preparation for the station's local date (`midnight` its
// module seconds), and height (metres) and slope (metres an hour) at hour t of it (0 <= t < 48).
bool tide_shm_prepare(const tide_station_data& station, tide_shm_day& day, std::uint32_t midnight);
double tide_shm_height(const tide_shm_day& day, double t);
double tide_shm_slope(const tide_shm_day& day, double t);

// One day from `start` (module seconds, minus `offset` seconds): up to `capacity` events in pick
// order and `count` heights over the 24 hours (the first at the start, the last 24 hours later).
bool tide_predict(const tide_station_data& station, std::uint32_t start, std::int32_t offset, tide_out_event* events,
                  int capacity, float* heights, int count);

#endif
