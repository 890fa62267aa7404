#ifndef TESTS_DSK_DSK_TESTIMAGES_H
#define TESTS_DSK_DSK_TESTIMAGES_H
// DSK_TestImages.h - small helpers of the image tests: which check refuses an image, and byte
// access to fixtures.

#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "support/SUP_ImageMedia.h"

#include <cstdint>
#include <string>

namespace dsktest {

// The check that refuses the image when it is opened and its partition 0 read, with the offset
// it names ("boot record: maker name at 65"), or "accepted".
inline std::string FailingCheck(const std::string& image)
{
    support::MemoryMedia_t media(image, true);
    try {
        dsk::Disk_t disk(media, 8);
        disk.GetPartition(0);
    } catch (const dsk::BadStream_t& e) {
        return std::string(e.GetCheck()) + " at " + std::to_string(e.GetOffset());
    }
    return "accepted";
}

inline void Put16(std::string& s, std::size_t at, std::uint16_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

inline void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    Put16(s, at, static_cast<std::uint16_t>(v));
    Put16(s, at + 2, static_cast<std::uint16_t>(v >> 16));
}

inline std::uint32_t Get16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8);
}

inline const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

} // namespace dsktest

#endif
