#ifndef MPL_MANEUVER_H
#define MPL_MANEUVER_H
// MPL_Maneuver.h - the manoeuvre byte of a route node: the kind in bits 0-4 (1 to 25), and by
// kind a next-road flag (bit 5), a sub code (bits 5-7, map crossings 20 and 21), flags (bits 6
// and 7, kinds 10 and 17) or a variant (bits 6-7, kinds 15, 16, 18, 19). Reading a field the kind
// does not have fails an assertion (glo::Assert_t).

#include <cstdint>

namespace mpl {

class Maneuver_t {
public:
    static constexpr std::uint8_t kStart = 22;
    static constexpr std::uint8_t kArrival = 23;
    static constexpr std::uint8_t kCrossingOut = 20;
    static constexpr std::uint8_t kCrossingIn = 21;

    constexpr Maneuver_t() = default;
    // The byte as the route record holds it.
    static constexpr Maneuver_t FromByte(std::uint8_t byte) { return Maneuver_t(byte, 0); }
    // A manoeuvre of a kind alone (bits 5-7 clear); not for the kinds whose bits 5-7 carry a
    // field of their own (10, 15, 16, 18, 19, 20, 21).
    static Maneuver_t OfKind(std::uint8_t kind);

    std::uint8_t GetByte() const noexcept { return byte_; }
    std::uint8_t GetKind() const noexcept { return byte_ & 0x1F; }
    bool IsCrossing() const noexcept { return GetKind() == kCrossingOut || GetKind() == kCrossingIn; }
    std::uint8_t GetSubCode() const;
    // The instruction names the road of the following node (never the ramp wording).
    bool HasNextRoadFlag() const;
    bool GetKind17Flag() const;
    std::uint8_t GetVariant() const;
    // Kind 10: the exit or ramp lies on the left.
    bool IsLeftExit() const;
    bool GetKind10SecondFlag() const;

    bool operator==(const Maneuver_t& o) const noexcept { return byte_ == o.byte_; }

private:
    constexpr Maneuver_t(std::uint8_t byte, int) : byte_(byte) {}
    std::uint8_t byte_ = 0;
};

} // namespace mpl

#endif
