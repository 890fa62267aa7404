#ifndef PAL_STACKTRACE_H
#define PAL_STACKTRACE_H
// PAL_StackTrace.h - return addresses of the calling thread, and reading memory that may not exist.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pal {

// Return addresses of the calling thread, innermost first, at most max.
std::vector<std::uintptr_t> CaptureStack(std::size_t max);

// Follows the chain of saved frame pointers from the given frame (x86-64 and
// AArch64 frame layout: saved frame pointer, then return address). Stops at
// a misaligned or unreadable frame or a return address outside mapped code.
std::vector<std::uintptr_t> WalkFrames(const void* framePointer, std::size_t max);

// Copies size bytes from address into out; false when any of them is not readable.
// Never faults.
bool ReadMemory(std::uintptr_t address, void* out, std::size_t size) noexcept;

// A symbol name for an address ("module(function+0x1c)"), or empty.
std::string DescribeAddress(std::uintptr_t address);

} // namespace pal

#endif
