#ifndef GEO_LORANTD_H
#define GEO_LORANTD_H
// GEO_LoranTD.h - the Loran TD grid (grid id 31): a position as the two Loran-C time differences
// between the master of a chain and two of its secondaries, with the tables of the 30 chains and
// their stations. Text: "GRI station1 station2 TD1 TD2", TDs in microseconds.

#include "geo/GEO_Grid.h"
#include "geo/GEO_UtmBase.h"
#include "glo/GLO_Exception.h"

#include <cstdint>
#include <map>
#include <string>

namespace geo {

enum LoranChainType_t : std::int32_t { kFirstLoranChain = 0, kLastLoranChain = 29 };
enum LoranStationType_t : std::int32_t { kLoranSlotV = 0, kLoranSlotW, kLoranSlotX, kLoranSlotY, kLoranSlotZ };

class ChainNumberNotFound_t : public glo::OutOfRange_t {
public:
    ChainNumberNotFound_t(const char* f, unsigned l) : glo::OutOfRange_t(f, l) {}
};
class ChainNameNotFound_t : public glo::OutOfRange_t {
public:
    ChainNameNotFound_t(const char* f, unsigned l) : glo::OutOfRange_t(f, l) {}
};
class StationNameNotFound_t : public glo::OutOfRange_t {
public:
    StationNameNotFound_t(const char* f, unsigned l) : glo::OutOfRange_t(f, l) {}
};

// Microseconds per radian of arc at the propagation speed used.
constexpr double kLoranMicrosecondsPerRadian = 21282.339;

// A master or secondary: radians, and for a secondary its emission delay in radians of arc.
struct LoranStation_t {
    double latitude;
    double longitude;
    double delay;
};
const LoranStation_t& LoranMaster(LoranChainType_t chain);
// Unused slots hold 4294967295.0 in all three fields.
const LoranStation_t& LoranSecondary(LoranChainType_t chain, LoranStationType_t slot);

const std::map<LoranChainType_t, std::int32_t>& LoranChainNumbers();
std::int32_t LoranChainNumber(LoranChainType_t chain);
std::string LoranChainName(LoranChainType_t chain);
LoranChainType_t LoranChainFromName(const std::string& name);
std::string LoranStationName(LoranStationType_t slot);
LoranStationType_t LoranStationFromName(const std::string& name);
bool LoranStationPresent(LoranChainType_t chain, LoranStationType_t slot);
// Makes the pair usable for the chain: each absent slot moves on, in slot order as a ring, to
// the next present one that is not the other station. True when neither changed.
bool ChooseLoranStations(LoranChainType_t chain, LoranStationType_t& station1, LoranStationType_t& station2);

// Not for two threads at once: the conversions keep working state in the object.
class LoranTD_t : public Grid_t, public UtmBase_t {
public:
    LoranTD_t(LoranChainType_t chain, LoranStationType_t station1, LoranStationType_t station2, double offset1,
              double offset2);

    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    int GetId() const override { return 31; }
    double GetConvergence(const Position_t&, const Datum_t&) const override { return 0.0; }

    void UpdateGeometry(LoranChainType_t chain, LoranStationType_t station1, LoranStationType_t station2) const;
    // Microseconds, offsets included; leaves the partial derivatives in the object.
    void TimeDifferences(const RadianPosition_t& position, double& td1, double& td2) const;
    // Newton iteration from the circular mean of the three stations; throws glo::InvalidInput_t
    // 5316 when it does not reach the time differences within 0.01 microseconds.
    RadianPosition_t PositionFromTimeDifferences(double td1, double td2) const;

    LoranChainType_t GetChain() const noexcept { return chain_; }
    LoranStationType_t GetStation1() const noexcept { return station1_; }
    LoranStationType_t GetStation2() const noexcept { return station2_; }
    double GetOffset1() const noexcept { return offset1_; }
    double GetOffset2() const noexcept { return offset2_; }

private:
    LoranChainType_t chain_;
    LoranStationType_t station1_;
    LoranStationType_t station2_;
    double offset1_;
    double offset2_;
    mutable RadianPosition_t master_;
    mutable RadianPosition_t secondary1_;
    mutable RadianPosition_t secondary2_;
    mutable double delay1_ = 0, delay2_ = 0;
    mutable double sinMaster_ = 0, cosMaster_ = 0, sin1_ = 0, cos1_ = 0, sin2_ = 0, cos2_ = 0;
    mutable double j11_ = 0, j12_ = 0, j21_ = 0, j22_ = 0;
};

} // namespace geo

#endif
