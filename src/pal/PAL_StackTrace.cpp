/*
 * Collects return addresses in two ways and turns an address into text. CaptureStack unwinds the
 * calling thread with backtrace(), while WalkFrames starts at a given frame pointer and reads each
 * frame through ReadMemory, so that a broken chain ends the walk instead of faulting.
 */
#include "pal/PAL_StackTrace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace pal {

std::vector<std::uintptr_t> CaptureStack(std::size_t max)
{
    if (max == 0) return {};
    // backtrace() is not safe for concurrent first use (it loads the unwinder).
    static std::mutex lock;
    // The spare entries make up for the frames dropped below: with max 10, 14 are requested and at
    // most 3 dropped.
    std::vector<void*> frames(max + 4);
    int count;
    {
        std::lock_guard<std::mutex> guard(lock);
        count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    }
    // Leave out this function itself (and, under a sanitizer, the interceptor before it).
    Dl_info self{};
    ::dladdr(reinterpret_cast<void*>(&CaptureStack), &self);
    int first = 0;
    // Compares symbol start addresses, since a return address lies inside the function and not at
    // its start. A match at index 1 leaves first at 2.
    while (first < count && first < 3) {
        Dl_info info{};
        if (::dladdr(frames[first], &info) != 0 && info.dli_saddr == self.dli_saddr) {
            ++first;
            break;
        }
        ++first;
    }
    // With too few frames to skip any, the whole trace is kept rather than returning nothing.
    if (first >= count) first = 0;
    std::vector<std::uintptr_t> out;
    for (int i = first; i < count && out.size() < max; ++i)
        out.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
    return out;
}

bool ReadMemory(std::uintptr_t address, void* out, std::size_t size) noexcept
{
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    // The kernel does the copy, so a bad address comes back as an error or a short count instead
    // of raising SIGSEGV here.
    ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    return n == static_cast<ssize_t>(size);
}

static bool InMappedCode(std::uintptr_t address)
{
    Dl_info info{};
    return address != 0 && ::dladdr(reinterpret_cast<void*>(address), &info) != 0 &&
           info.dli_fbase != nullptr;
}

std::vector<std::uintptr_t> WalkFrames(const void* framePointer, std::size_t max)
{
    std::vector<std::uintptr_t> out;
    auto fp = reinterpret_cast<std::uintptr_t>(framePointer);
    while (out.size() < max) {
        if (fp == 0 || fp % sizeof(void*) != 0) break;
        std::uintptr_t frame[2];
        if (!ReadMemory(fp, frame, sizeof frame)) break;
        if (!InMappedCode(frame[1])) break;
        out.push_back(frame[1]);
        // Requiring a strictly higher address also ends a chain that loops back on itself. The
        // return address of this last frame is already stored.
        if (frame[0] <= fp) break;  // frames grow towards higher addresses
        fp = frame[0];
    }
    return out;
}

std::string DescribeAddress(std::uintptr_t address)
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0) return {};
    std::string text = info.dli_fname ? info.dli_fname : "";
    // A symbol at 0x1000 and an address of 0x101c give "+0x1c"; without a symbol, only the module
    // name is returned.
    if (info.dli_sname) {
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%zx",
                      static_cast<std::size_t>(address - reinterpret_cast<std::uintptr_t>(info.dli_saddr)));
        text += "(" + std::string(info.dli_sname) + offset + ")";
    }
    return text;
}

} // namespace pal
