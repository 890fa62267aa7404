#ifndef BIN_OPTIONAL_H
#define BIN_OPTIONAL_H
// BIN_Optional.h - optional numbers on byte streams: a presence byte (1 present, 0 absent) and
// the little-endian value. In the padded form the value bytes follow also when the value is
// absent (written as zeros, or as the caller's filler; skipped on reading).

#include "bin/BIN_Stream.h"
#include "glo/GLO_Optional.h"

#include <cstdint>

namespace bin {

// A stream already failed is left alone; a short read leaves the value unchanged.
basic_istream& ReadOptionalDouble(basic_istream& in, glo::Optional_t<double>& value, bool padded);
basic_ostream& WriteOptionalDouble(basic_ostream& out, const glo::Optional_t<double>& value, bool padded);

// 32-bit seconds; the reader hands back the raw count, the caller converts it.
basic_istream& ReadOptionalU32(basic_istream& in, glo::Optional_t<std::uint32_t>& value, bool padded);
basic_ostream& WriteOptionalU32(basic_ostream& out, const glo::Optional_t<std::uint32_t>& value, bool padded,
                                std::uint32_t filler = 0);

} // namespace bin

#endif
