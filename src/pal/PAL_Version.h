#ifndef PAL_VERSION_H
#define PAL_VERSION_H
// PAL_Version.h - the version block a program or resource file carries (four-part file version,
// translation entries, named strings), its byte form, and reading it from a file without running it.
//
// Byte form, little-endian:
//   "VLMVERS1"                       magic
//   u32  block size in bytes, magic included
//   u16  major, minor, build, revision
//   u16  translation count, then u32 each (low word language, high word code page)
//   u16  string count, then per string: u16 key length, key, u16 value length, value (UTF-8)
// String keys are full paths: "\StringFileInfo\000004b0\ProductName".
//
// A program carries the block in its ELF section ".velmor_version"; a resource file in its
// table of contents (see PAL_ResourceFile.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pal {

struct FileVersion_t {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;

    friend bool operator==(const FileVersion_t& a, const FileVersion_t& b)
    {
        return a.major == b.major && a.minor == b.minor && a.build == b.build && a.revision == b.revision;
    }
    friend bool operator!=(const FileVersion_t& a, const FileVersion_t& b) { return !(a == b); }
};

struct VersionBlock_t {
    FileVersion_t version;
    std::vector<std::uint32_t> translations;
    std::vector<std::pair<std::string, std::string>> strings;

    // The value under the full key path, or nullptr.
    const std::string* Find(std::string_view key) const noexcept;
};

constexpr char kVersionSection[] = ".velmor_version";
constexpr std::size_t kVersionMagicSize = 8;

// The block's bytes. Keys and values longer than 65535 bytes, or more than 65535 of them,
// throw std::invalid_argument.
std::string EncodeVersionBlock(const VersionBlock_t& block);

// Parses the bytes of one block; name says where they came from in a ResourceError_t.
VersionBlock_t DecodeVersionBlock(const std::uint8_t* data, std::size_t size, const std::string& name);

// The version block of a file: the ELF section of a 64-bit little-endian program, or the entry
// of a resource file. Throws ResourceError_t when the file cannot be read or carries no block.
VersionBlock_t ReadVersionBlock(const std::string& path);

// "\StringFileInfo\" + language and code page as eight lower-case hex digits + "\" + name.
std::string VersionStringKey(std::uint32_t translation, std::string_view name);

} // namespace pal

#endif
