/*
 * Turns the bytes of a resource file into sorted lookup tables, and builds such bytes from a list
 * of items. Load reads the file into one string and hands it to Parse, which checks the header,
 * lets ReadTable check the entries against the file's size, and then lets BuildIndexes sort them
 * and refuse duplicates. Lookups rely on those checks and return views into the stored string, so
 * a view must not outlive the ResourceFile_t it came from. ResourceWriter_t collects items in the
 * order they are added, and Build lays out header, table and payload with matching offsets.
 */
#include "pal/PAL_ResourceFile.h"

#include "pal/PAL_CodePage.h"
#include "pal/PAL_ResourceBytes.h"
#include "pal/PAL_ResourceError.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pal {

namespace {

constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kEntrySize = 20;
// Language files are well under a megabyte; anything past this is not one.
constexpr std::uint64_t kMaxFileSize = 256u << 20;
// Applied by ReadTable and by AddCustom, so that the writer accepts no type name the reader would
// refuse for its length.
constexpr std::uint16_t kMaxTypeName = 255;
// Ids of a language file lie within a few tens of thousands; past this range strings are searched.
constexpr std::uint32_t kMaxStringSlots = 1u << 20;

// Bytes outside A-Z, those of multi-byte UTF-8 characters included, pass unchanged and
// independently of the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive (ASCII) three-way comparison.
int CompareType(std::string_view a, std::string_view b) noexcept
{
    // BuildIndexes sorts with this order and FindCustom searches with it; a change that reached
    // only one of them would make the search miss entries.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = Lower(a[i]), y = Lower(b[i]);
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not plain char
        // is signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    // With a common prefix the shorter name comes first: "BMP" against "bmpx" gives -1, "BMP"
    // against "bmp" gives 0.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The range must follow ResourceKind_t. Kinds 1 to 6 have a slot in index_; kVersion, 7, has none
// and is handled apart.
bool KnownKind(std::uint16_t kind) { return kind >= 1 && kind <= 7; }

std::string ReadWhole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        throw ResourceError_t(code, path, code == ENOENT ? "is missing" : "cannot be opened: " + ErrorText(code));
    }
    // Closes the descriptor on every way out from here on, the throws included.
    struct Closer_t {
        int fd;
        ~Closer_t() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) throw ResourceError_t(errno, path, "cannot be examined: " + ErrorText(errno));
    if (!S_ISREG(st.st_mode)) throw ResourceError_t(EINVAL, path, "is not a regular file");
    // Checked before the buffer is allocated, so the limit also bounds the memory taken.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize)
        throw ResourceError_t(EINVAL, path, "is too large for a resource file");
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        // A read may return fewer bytes than asked for, so the loop continues from done; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ResourceError_t(errno, path, "cannot be read: " + ErrorText(errno));
        if (n == 0) break;  // shrank while reading: the header check reports it
        done += static_cast<std::size_t>(n);
    }
    // Cuts off the zero filling that was never overwritten, so that Parse compares the header with
    // the bytes really read.
    data.resize(done);
    return data;
}

} // namespace

ResourceFile_t ResourceFile_t::Load(const std::string& path) { return Parse(ReadWhole(path), path); }

ResourceFile_t ResourceFile_t::Parse(std::string bytes, std::string name)
{
    // The name is set before the first check because Damaged puts it into the error.
    ResourceFile_t file;
    file.name_ = std::move(name);
    file.data_ = std::move(bytes);
    const std::size_t size = file.data_.size();
    if (size < kHeaderSize || file.data_.compare(0, 8, kResourceMagic) != 0) throw file.Damaged("is not a resource file");
    // The reader covers the 24 bytes after the magic and 16 of them are read below, so it cannot
    // run short here.
    detail::ByteReader_t header(file.Base() + 8, kHeaderSize - 8);
    const std::uint16_t format = header.ReadU16("format version");
    const std::uint16_t headerSize = header.ReadU16("header size");
    const std::uint32_t fileSize = header.ReadU32("file size");
    const std::uint32_t count = header.ReadU32("entry count");
    const std::uint32_t tableOffset = header.ReadU32("table offset");
    // Tested ahead of the other fields, so that a file of another format is reported as such and
    // not as damaged.
    if (format != kResourceFormatVersion)
        throw file.Damaged("has resource format " + std::to_string(format) + ", expected " +
                           std::to_string(kResourceFormatVersion));
    if (headerSize != kHeaderSize) throw file.Damaged("is damaged (header size)");
    // Equality with a 32-bit field also keeps the size within 32 bits, the range of the offsets in
    // the table.
    if (fileSize != size)
        throw file.Damaged("is damaged (truncated or extended: " + std::to_string(size) + " bytes, header says " +
                           std::to_string(fileSize) + ")");
    // Dividing the room left avoids an overflowing product. In a 100-byte file with its table at
    // 32, 68 / 20 allows at most 3 entries. The first two tests keep the subtraction from
    // wrapping.
    if (tableOffset < kHeaderSize || tableOffset > size || count > (size - tableOffset) / kEntrySize)
        throw file.Damaged("is damaged (table of contents)");
    file.ReadTable(count, tableOffset);
    file.BuildIndexes();
    return file;
}

// Returns the error instead of throwing it, so that the throw stands visibly at each check.
ResourceError_t ResourceFile_t::Damaged(const std::string& why) const { return ResourceError_t(EINVAL, name_, why); }

const std::uint8_t* ResourceFile_t::Base() const noexcept
{
    return reinterpret_cast<const std::uint8_t*>(data_.data());
}

void ResourceFile_t::ReadTable(std::uint32_t count, std::uint32_t tableOffset)
{
    const std::size_t size = data_.size();
    bool haveVersion = false;
    // Parse has checked that count entries fit, and each pass reads exactly kEntrySize bytes, so
    // the fields stay aligned with the entries.
    detail::ByteReader_t table(Base() + tableOffset, static_cast<std::size_t>(count) * kEntrySize);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint16_t kind = table.ReadU16("kind");
        Entry_t e{};
        e.typeSize = table.ReadU16("type-name length");
        e.typeOffset = table.ReadU32("type-name offset");
        e.id = table.ReadU32("id");
        e.offset = table.ReadU32("offset");
        e.size = table.ReadU32("size");
        const std::string where = "entry " + std::to_string(i);
        if (!KnownKind(kind)) throw Damaged("is damaged (" + where + ": unknown kind " + std::to_string(kind) + ")");
        // The offset is tested first so that size - e.offset cannot wrap. Adding instead could:
        // offset 90 plus size 0xFFFFFFFF is 89 in 32 bits and would pass in a 100-byte file.
        if (e.offset > size || e.size > size - e.offset) throw Damaged("is damaged (" + where + " lies past the end)");
        const auto k = static_cast<ResourceKind_t>(kind);
        if (k == ResourceKind_t::kCustom) {
            if (e.typeSize == 0 || e.typeSize > kMaxTypeName || e.typeOffset > size || e.typeSize > size - e.typeOffset)
                throw Damaged("is damaged (" + where + ": type name)");
        } else if (e.typeSize != 0) {
            throw Damaged("is damaged (" + where + ": type name on a standard resource)");
        }
        // Checking the text here, after the bounds, lets FindString return it without looking at
        // the bytes again.
        if (k == ResourceKind_t::kString && !IsValidText(kUtf8CodePage, Bytes(e.offset, e.size)))
            throw Damaged("is damaged (string " + std::to_string(e.id) + " is not UTF-8)");
        if (k == ResourceKind_t::kVersion) {
            if (haveVersion) throw Damaged("is damaged (two version blocks)");
            haveVersion = true;
            version_ = DecodeVersionBlock(Base() + e.offset, e.size, name_);
            // Must skip the push below: kind 7 would index one past the last of the kKinds lists.
            continue;
        }
        index_[kind - 1].push_back(e);
    }
    if (!haveVersion) throw Damaged("has no version information");
}

void ResourceFile_t::BuildIndexes()
{
    for (std::size_t k = 0; k < kKinds; ++k) {
        auto& entries = index_[k];
        const bool custom = k + 1 == static_cast<std::size_t>(ResourceKind_t::kCustom);
        // Custom entries sort by type name, then id; the other kinds by id alone.
        auto less = [&](const Entry_t& a, const Entry_t& b) {
            if (custom) {
                const int c = CompareType(Bytes(a.typeOffset, a.typeSize), Bytes(b.typeOffset, b.typeSize));
                if (c != 0) return c < 0;
            }
            return a.id < b.id;
        };
        std::sort(entries.begin(), entries.end(), less);
        // After sorting, equal keys are neighbours, and neighbours that are not strictly ascending
        // are equal. Custom entries "Wave" 5 and "WAVE" 5 count as the same resource.
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (!less(entries[i - 1], entries[i]))
                throw Damaged("is damaged (resource " + std::to_string(entries[i].id) + " appears twice)");
        // Filled after the sort, so position i in ids_ and in index_ is the same resource, which
        // Search relies on. Custom ids do not ascend across type names, so their list stays empty.
        if (!custom)
            for (const Entry_t& e : entries) ids_[k].push_back(e.id);
    }
    // The direct string table, when the ids lie close enough for its size to follow the count.
    const auto& strings = ids_[static_cast<std::size_t>(ResourceKind_t::kString) - 1];
    // Without strings there is no front or back to take; the slots stay empty and FindString falls
    // back to Find.
    if (strings.empty()) return;
    // Computed in 64 bits because ids 0 and 0xFFFFFFFF together span 2^32 slots, which would wrap
    // to 0.
    const std::uint64_t range = static_cast<std::uint64_t>(strings.back()) - strings.front() + 1;
    // Up to 65536 slots are accepted for any count, beyond that 16 per string: 10000 strings may
    // span 160000 ids. Wider sets keep the binary search.
    if (range > kMaxStringSlots || range > std::max<std::uint64_t>(1u << 16, 16 * strings.size())) return;
    stringBase_ = strings.front();
    stringSlots_.assign(static_cast<std::size_t>(range), 0);
    // Positions are stored plus one so that 0 can mean no string. Ids 100 and 102 give base 100
    // and slots 1, 0, 2.
    for (std::size_t i = 0; i < strings.size(); ++i) stringSlots_[strings[i] - stringBase_] = static_cast<std::uint32_t>(i + 1);
}

// Here kind is the zero-based index, one less than the ResourceKind_t value.
const ResourceFile_t::Entry_t* ResourceFile_t::Search(std::size_t kind, std::uint32_t id) const noexcept
{
    const std::vector<std::uint32_t>& ids = ids_[kind];
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? &index_[kind][static_cast<std::size_t>(it - ids.begin())] : nullptr;
}

std::optional<std::string_view> ResourceFile_t::FindString(std::uint32_t id) const noexcept
{
    if (stringSlots_.empty()) return Find(ResourceKind_t::kString, id);
    // With base 100 and three slots, id 99 becomes 4294967295 and fails the size test, so one
    // comparison covers both ends.
    const std::uint32_t at = id - stringBase_;  // ids below the base wrap past the end
    if (at >= stringSlots_.size() || stringSlots_[at] == 0) return std::nullopt;
    const Entry_t& e = index_[static_cast<std::size_t>(ResourceKind_t::kString) - 1][stringSlots_[at] - 1];
    return Bytes(e.offset, e.size);
}

std::optional<std::string_view> ResourceFile_t::Find(ResourceKind_t kind, std::uint32_t id) const noexcept
{
    const auto k = static_cast<std::size_t>(kind);
    // Custom resources need a type name as well, and the version block is reached through
    // Version(), so both give no result here.
    if (k < 1 || k > kKinds || kind == ResourceKind_t::kCustom) return std::nullopt;
    if (const Entry_t* e = Search(k - 1, id)) return Bytes(e->offset, e->size);
    return std::nullopt;
}

std::optional<std::string_view> ResourceFile_t::FindCustom(std::string_view type, std::uint32_t id) const noexcept
{
    const auto& entries = index_[static_cast<std::size_t>(ResourceKind_t::kCustom) - 1];
    // The 0 is a placeholder the algorithm requires; the comparison uses type and id directly, in
    // the order BuildIndexes sorted by.
    auto it = std::lower_bound(entries.begin(), entries.end(), 0, [&](const Entry_t& e, int) {
        const int c = CompareType(Bytes(e.typeOffset, e.typeSize), type);
        return c < 0 || (c == 0 && e.id < id);
    });
    // The search yields the first entry not below the wanted key, which may be a different one or
    // the end.
    if (it == entries.end() || it->id != id || CompareType(Bytes(it->typeOffset, it->typeSize), type) != 0)
        return std::nullopt;
    return Bytes(it->offset, it->size);
}

std::vector<std::uint32_t> ResourceFile_t::Ids(ResourceKind_t kind) const
{
    std::vector<std::uint32_t> ids;
    const auto k = static_cast<std::size_t>(kind);
    if (k < 1 || k > kKinds) return ids;
    for (const Entry_t& e : index_[k - 1]) ids.push_back(e.id);
    // Needed for custom resources: ("a", 9) and ("b", 2) are stored in that order but give 2, 9.
    // An id used under two types appears twice.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void ResourceWriter_t::Add(ResourceKind_t kind, std::uint32_t id, std::string bytes)
{
    if (kind == ResourceKind_t::kCustom || kind == ResourceKind_t::kVersion || !KnownKind(static_cast<std::uint16_t>(kind)))
        throw std::invalid_argument("resource writer: kind not allowed here");
    // Contains scans all items, so adding n resources costs on the order of n squared comparisons.
    if (Contains(kind, id)) throw std::invalid_argument("resource writer: duplicate id " + std::to_string(id));
    items_.push_back({kind, {}, id, std::move(bytes)});
}

void ResourceWriter_t::AddCustom(std::string type, std::uint32_t id, std::string bytes)
{
    if (type.empty() || type.size() > kMaxTypeName) throw std::invalid_argument("resource writer: bad type name");
    if (ContainsCustom(type, id))
        throw std::invalid_argument("resource writer: duplicate " + type + " " + std::to_string(id));
    items_.push_back({ResourceKind_t::kCustom, std::move(type), id, std::move(bytes)});
}

bool ResourceWriter_t::Contains(ResourceKind_t kind, std::uint32_t id) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const Item_t& i) { return i.kind == kind && i.id == id; });
}

bool ResourceWriter_t::ContainsCustom(std::string_view type, std::uint32_t id) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const Item_t& i) {
        return i.kind == ResourceKind_t::kCustom && i.id == id && CompareType(i.type, type) == 0;
    });
}

std::string ResourceWriter_t::Build() const
{
    using namespace detail;
    // Encoded first because its length enters both the total and the offsets that follow.
    const std::string version = EncodeVersionBlock(version_);
    std::uint64_t total = kHeaderSize + static_cast<std::uint64_t>(items_.size() + 1) * kEntrySize + version.size();
    for (const Item_t& i : items_) total += i.type.size() + i.bytes.size();
    // The sum is kept in 64 bits; once it is within the limit, the 32-bit casts below lose
    // nothing.
    if (total > kMaxFileSize) throw std::invalid_argument("resource writer: file too large");

    // The explicit length leaves out the array's terminating NUL.
    std::string out(kResourceMagic, 8);
    PutU16(out, kResourceFormatVersion);
    PutU16(out, static_cast<std::uint16_t>(kHeaderSize));
    PutU32(out, static_cast<std::uint32_t>(total));
    PutU32(out, static_cast<std::uint32_t>(items_.size() + 1));
    PutU32(out, kHeaderSize);
    out.append(8, '\0');

    // Payload starts right after the table; with one item besides the version block that is 32 + 2
    // * 20 = 72.
    std::uint32_t at = kHeaderSize + static_cast<std::uint32_t>(items_.size() + 1) * kEntrySize;
    std::string payload;
    // Writes one table entry and appends its payload. The offset at must advance in the order the
    // payload grows, type name before data, or the entries would point at the wrong bytes.
    auto entry = [&](ResourceKind_t kind, const std::string& type, std::uint32_t id, const std::string& bytes) {
        PutU16(out, static_cast<std::uint16_t>(kind));
        PutU16(out, static_cast<std::uint16_t>(type.size()));
        PutU32(out, type.empty() ? 0 : at);
        at += static_cast<std::uint32_t>(type.size());
        PutU32(out, id);
        PutU32(out, at);
        PutU32(out, static_cast<std::uint32_t>(bytes.size()));
        at += static_cast<std::uint32_t>(bytes.size());
        payload += type;
        payload += bytes;
    };
    // The version block takes the extra entry counted above; ReadTable refuses a file without one.
    entry(ResourceKind_t::kVersion, {}, 1, version);
    for (const Item_t& i : items_) entry(i.kind, i.type, i.id, i.bytes);
    out += payload;
    return out;
}

} // namespace pal
