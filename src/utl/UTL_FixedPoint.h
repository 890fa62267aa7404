#ifndef UTL_FIXEDPOINT_H
#define UTL_FIXEDPOINT_H
// UTL_FixedPoint.h - the 64-bit product helpers the Q31 kernels are written in (private to the
// trigonometry and the engine's series).

#include <cstdint>

namespace utl {
namespace detail {

// Upper 32 bits of the signed 64-bit product, rounded toward minus infinity.
inline std::int32_t High(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>((a * b) >> 32);
}

// The signed 64-bit product shifted right arithmetically, keeping its low 32 bits.
inline std::int32_t MulShift(std::int64_t a, std::int64_t b, int shift)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>((a * b) >> shift)));
}

// Two's-complement wrapping sum and negation on 32 bits.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t WrapNeg(std::int32_t a)
{
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

} // namespace detail
} // namespace utl

#endif
