#ifndef APP_TRIPDATA_H
#define APP_TRIPDATA_H
// APP_TripData.h - one trip of the trip computer: from the live fixes it adds up the distance
// driven, the time spent moving (faster than 0.2 m/s) and standing, and the top speed, while it
// runs; and the trips kept under the "Trips" key of the settings, one sub-key per trip ("0",
// "1", ... in name order) with "Name", "Distance", "MovingTime", "StoppedTime", "MaxSpeed"
// (little-endian doubles) and "State" (4 bytes, 0 running, 1 stopped).

#include "app/link/APP_PvtServer.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <map>
#include <string>

namespace app {

// The distance in metres between two positions on the flattened earth (the WGS 84 radius and
// flattening): the angle between them with a first-order flattening correction.
double TripDistance(const geo::Position_t& from, const geo::Position_t& to);

// Speeds at or below this count as standing, metres per second.
constexpr double kTripStandingSpeed = 0.2;

class TripData_t : public PvtListener_t {
public:
    enum State_t : std::uint32_t { kRunning = 0, kStopped = 1 };

    // A new trip: every value 0, stopped, no last position.
    TripData_t();

    // A running trip counts the fix (fix types 0 and 1 are ignored); the first fix after a start
    // or a stop only records its place and time.
    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnConnectionStatus(Status_t) override {}

    void Start() noexcept { state = kRunning; }
    // Stopped: the next start begins from the fix after it.
    void Stop() noexcept;
    // Clears the sums and the top speed; the state and the last place stay.
    void Reset() noexcept;

    double MovingAverage() const noexcept { return movingTime > 0 ? distance / movingTime : 0.0; }
    double OverallAverage() const noexcept { return movingTime + stoppedTime > 0 ? distance / (movingTime + stoppedTime) : 0.0; }
    double TotalTime() const noexcept { return movingTime + stoppedTime; }

    // Under a trip's sub-key. Read throws win::RegError_t for a missing or malformed value.
    void Write(const win::RegKey_t& key, const std::string& name) const;
    std::string Read(const win::RegKey_t& key);

    double distance = 0;     // metres
    double movingTime = 0;   // seconds
    double stoppedTime = 0;  // seconds
    double maxSpeed = 0;     // metres per second
    std::uint32_t state = kStopped;
    glo::Optional_t<geo::Position_t> lastPosition;
    glo::Time_t lastTime;
};

// Trips by name, in byte order of the names.
using Trips_t = std::map<std::string, TripData_t>;

// The trips under the key, in the order of their sub-keys; a sub-key that cannot be read ends
// the reading with the trips read so far.
Trips_t LoadTrips(const win::RegKey_t& tripsKey);
// Writes every trip as sub-key "0", "1", ... and deletes the sub-keys beyond the last.
void SaveTrips(const win::RegKey_t& tripsKey, const Trips_t& trips);

} // namespace app

#endif
