#ifndef TESTS_SUPPORT_SUP_MAPSAMPLES_H
#define TESTS_SUPPORT_SUP_MAPSAMPLES_H
// SUP_MapSamples.h - map descriptions shared by the fuzz target and the benchmark: a small map
// with every kind of standard object, and large generated maps.

#include "support/SUP_MapBuilder.h"

#include <cstdint>

namespace support {

// Two levels, three subdivisions, points of both sections, lines with and without flag bits,
// areas; with extra precision when extraBits is not 0.
MapDesc_t SmallSampleMap(std::uint8_t extraBits = 0, std::uint8_t refineForm = 0);

// A map of parents at 20 bits over detailed subdivisions at 24 bits, each detailed
// subdivision holding objectsPer objects: points, lines and areas of a few points each.
MapDesc_t GeneratedMap(std::uint32_t detailed, std::uint32_t objectsPer, std::uint32_t seed);

// The number of standard objects a description holds.
std::uint64_t ObjectCount(const MapDesc_t& desc);

} // namespace support

#endif
