#ifndef SPO_LINESPEED_H
#define SPO_LINESPEED_H
// SPO_LineSpeed.h - setting a serial line's speed to any rate.

#include <cstdint>

namespace spo {

// 0, or the errno of the refusal.
int SetLineSpeed(int fd, std::uint32_t bitsPerSecond);
// The line's output speed in bits per second, or 0 when it cannot be read.
std::uint32_t GetLineSpeed(int fd);

} // namespace spo

#endif
