#ifndef PAL_RESOURCEFILE_H
#define PAL_RESOURCEFILE_H
// PAL_ResourceFile.h - the language resource file: a data-only file of string tables, dialog
// templates, menus, accelerators, bitmaps and custom resources, with a version block.
//
// Byte form, little-endian:
//   header, 32 bytes:
//     0  "VLMRSRC1"   magic
//     8  u16          format version (1)
//    10  u16          header size (32)
//    12  u32          file size
//    16  u32          entry count
//    20  u32          offset of the table of contents
//    24  8 bytes      zero
//   table of contents, 20 bytes per entry:
//     u16 kind, u16 type-name length, u32 type-name offset (custom resources only),
//     u32 id, u32 data offset, u32 data size
// Each kind is its own id space; custom resources are keyed by (type name, id), the type name
// compared without regard to ASCII case. Exactly one version entry (id 1) holds the version block
// (PAL_Version.h). Strings are UTF-8 and may be empty.

#include "pal/PAL_Version.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pal {

class ResourceError_t;

constexpr char kResourceMagic[9] = "VLMRSRC1";
constexpr std::uint16_t kResourceFormatVersion = 1;

enum class ResourceKind_t : std::uint16_t {
    kString = 1,
    kDialog = 2,
    kMenu = 3,
    kAccelerators = 4,
    kBitmap = 5,
    kCustom = 6,
    kVersion = 7,
};

class ResourceFile_t {
public:
    // Reads the whole file once and checks every offset and size; throws ResourceError_t
    // naming the file when it is missing, unreadable or damaged.
    static ResourceFile_t Load(const std::string& path);
    // The same check over bytes already in memory; name stands for the file in errors.
    static ResourceFile_t Parse(std::string bytes, std::string name);

    const std::string& Name() const noexcept { return name_; }
    const VersionBlock_t& Version() const noexcept { return version_; }

    // Table lookups over the bytes read at load: no I/O, no allocation.
    std::optional<std::string_view> FindString(std::uint32_t id) const noexcept;
    std::optional<std::string_view> Find(ResourceKind_t kind, std::uint32_t id) const noexcept;
    std::optional<std::string_view> FindCustom(std::string_view type, std::uint32_t id) const noexcept;

    // The ids of one kind, ascending (custom resources: of every type).
    std::vector<std::uint32_t> Ids(ResourceKind_t kind) const;

private:
    struct Entry_t {
        std::uint32_t id;
        std::uint32_t offset;
        std::uint32_t size;
        std::uint32_t typeOffset;  // custom only
        std::uint16_t typeSize;
    };
    static constexpr std::size_t kKinds = 6;

    ResourceFile_t() = default;
    void ReadTable(std::uint32_t count, std::uint32_t tableOffset);
    void BuildIndexes();
    ResourceError_t Damaged(const std::string& why) const;
    const std::uint8_t* Base() const noexcept;
    std::string_view Bytes(std::uint32_t offset, std::uint32_t size) const noexcept
    {
        return std::string_view(data_).substr(offset, size);
    }
    const Entry_t* Search(std::size_t kind, std::uint32_t id) const noexcept;

    std::string name_;
    std::string data_;
    VersionBlock_t version_;
    std::array<std::vector<Entry_t>, kKinds> index_;  // by kind - 1, sorted by id (custom: type, id)
    std::array<std::vector<std::uint32_t>, kKinds> ids_;  // the ids of index_, searched: compact for the cache
    // Strings by id - stringBase_: position in index_ + 1, 0 for none. Built when the id range is small.
    std::vector<std::uint32_t> stringSlots_;
    std::uint32_t stringBase_ = 0;
};

// Builds the bytes of a resource file; the resource compiler and tests use it.
class ResourceWriter_t {
public:
    void SetVersion(VersionBlock_t block) { version_ = std::move(block); }
    // Throws std::invalid_argument when (kind, id) - for custom (type, id) - is already there,
    // or for kind kCustom / kVersion (which have their own calls).
    void Add(ResourceKind_t kind, std::uint32_t id, std::string bytes);
    void AddCustom(std::string type, std::uint32_t id, std::string bytes);
    bool Contains(ResourceKind_t kind, std::uint32_t id) const;
    bool ContainsCustom(std::string_view type, std::uint32_t id) const;

    std::string Build() const;

private:
    struct Item_t {
        ResourceKind_t kind;
        std::string type;
        std::uint32_t id;
        std::string bytes;
    };
    VersionBlock_t version_;
    std::vector<Item_t> items_;
};

} // namespace pal

#endif
