/*
 * Turns version blocks into bytes and back, and finds the block inside a file on disk. Reading
 * begins with the file's first bytes: an ELF file has its section table searched and the matching
 * section handed to the decoder, while a resource file goes to the resource loader. Sizes and
 * offsets found in the input are compared with what is really there before they are followed, and
 * damage ends in a ResourceError_t that names the source. Encoder and decoder walk the fields in
 * the same order, so a change to one needs the same change in the other.
 */
#include "pal/PAL_Version.h"

#include "pal/PAL_ResourceBytes.h"
#include "pal/PAL_ResourceError.h"
#include "pal/PAL_ResourceFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pal {

namespace {

constexpr char kMagic[kVersionMagicSize + 1] = "VLMVERS1";
// Far above any real block; a larger declared size is damage.
constexpr std::uint32_t kMaxBlockSize = 1u << 20;

using detail::ByteReader_t;

// Owns the descriptor, so that every throw after a successful open still closes the file. The
// constructor does not report a failed open; the caller has to test Get() for a negative value.
class Fd_t {
public:
    explicit Fd_t(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd_t()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same number twice, and the second close could hit a file opened in
    // between.
    Fd_t(const Fd_t&) = delete;
    Fd_t& operator=(const Fd_t&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads exactly size bytes at offset, or fails with the reason.
void ReadAt(int fd, std::uint64_t offset, std::size_t size, std::uint8_t* out, const std::string& path)
{
    // pread may deliver less than asked, so the loop goes on from what has arrived: with 40 of 64
    // bytes read, the next call asks for 24 at offset + 40. A size of 0 reads nothing and
    // succeeds.
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ResourceError_t(errno, path, std::string("cannot be read: ") + ErrorText(errno));
        if (n == 0) throw ResourceError_t(EINVAL, path, "ends early");
        done += static_cast<std::size_t>(n);
    }
}

std::uint64_t U64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    // Goes from the highest byte down, so the bytes 34 12 00 00 00 00 00 00 give 0x1234 whatever
    // the byte order of the machine.
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
// The top byte is widened to unsigned before its shift; as an int, a value of 0x80 or more would
// not fit after moving 24 bits.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The version section of a 64-bit little-endian ELF file, every offset checked against the file size.
VersionBlock_t ReadElfVersion(int fd, std::uint64_t fileSize, const std::string& path)
{
    std::uint8_t eh[64];
    if (fileSize < sizeof eh) throw ResourceError_t(EINVAL, path, "is too short for a program header");
    ReadAt(fd, 0, sizeof eh, eh, path);
    if (eh[4] != 2 || eh[5] != 1) throw ResourceError_t(EINVAL, path, "is not a 64-bit little-endian program");
    const std::uint64_t shoff = U64(eh + 0x28);
    const std::uint16_t shentsize = U16(eh + 0x3A);
    const std::uint16_t shnum = U16(eh + 0x3C);
    const std::uint16_t shstrndx = U16(eh + 0x3E);
    // The table's length is compared with the room left after shoff, not added to it, so a huge
    // shoff cannot wrap round. In a file of 10000 bytes with shoff 9000, 20 entries of 64 bytes
    // need 1280 but only 1000 are left, and the file is refused.
    if (shentsize < 64 || shnum == 0 || shstrndx >= shnum || shoff > fileSize ||
        static_cast<std::uint64_t>(shnum) * shentsize > fileSize - shoff)
        throw ResourceError_t(EINVAL, path, "has a damaged section table");

    std::vector<std::uint8_t> table(static_cast<std::size_t>(shnum) * shentsize);
    ReadAt(fd, shoff, table.size(), table.data(), path);
    // Steps by the entry size the file declares, which may be larger than the 64 bytes read from
    // each entry.
    auto section = [&](std::size_t i) { return table.data() + i * shentsize; };
    auto checkedRange = [&](const std::uint8_t* sh, std::uint64_t& offset, std::uint64_t& size) {
        offset = U64(sh + 24);
        size = U64(sh + 32);
        if (offset > fileSize || size > fileSize - offset)
            throw ResourceError_t(EINVAL, path, "has a section past its end");
    };

    std::uint64_t namesOffset, namesSize;
    checkedRange(section(shstrndx), namesOffset, namesSize);
    if (namesSize > (16u << 20)) throw ResourceError_t(EINVAL, path, "has a damaged section name table");
    std::vector<std::uint8_t> names(static_cast<std::size_t>(namesSize));
    ReadAt(fd, namesOffset, names.size(), names.data(), path);

    const std::size_t wantedLength = std::strlen(kVersionSection);
    for (std::size_t i = 0; i < shnum; ++i) {
        const std::uint32_t nameAt = U32(section(i));
        // The name must have room for its terminator too: the 15 characters of kVersionSection
        // need 16 bytes from nameAt on, or the entry is passed over.
        if (nameAt >= names.size() || names.size() - nameAt <= wantedLength) continue;
        // Comparing one byte more than the length takes in the terminator, so a longer name that
        // merely begins the same does not match.
        if (std::memcmp(names.data() + nameAt, kVersionSection, wantedLength + 1) != 0) continue;
        std::uint64_t offset, size;
        // Ranges are checked for the name table and the matching section alone; an odd range in
        // another section does not make the file unreadable.
        checkedRange(section(i), offset, size);
        if (size > kMaxBlockSize) throw ResourceError_t(EINVAL, path, "has a damaged version block");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        ReadAt(fd, offset, bytes.size(), bytes.data(), path);
        return DecodeVersionBlock(bytes.data(), bytes.size(), path);
    }
    throw ResourceError_t(EINVAL, path, "has no version information");
}

} // namespace

const std::string* VersionBlock_t::Find(std::string_view key) const noexcept
{
    // Compares whole keys, case included, and the first of several equal keys wins. The pointer
    // leads into strings and lasts only until that vector changes or goes.
    for (const auto& entry : strings)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

std::string EncodeVersionBlock(const VersionBlock_t& block)
{
    using namespace detail;
    if (block.translations.size() > 0xFFFF || block.strings.size() > 0xFFFF)
        throw std::invalid_argument("version block: too many entries");
    std::string out(kMagic, kVersionMagicSize);
    // Holds the place of the block size, which is known only once everything is appended and is
    // then written over these four bytes. A block without translations and strings comes to 8 + 4
    // + 8 + 2 + 2 = 24 bytes.
    PutU32(out, 0);
    PutU16(out, block.version.major);
    PutU16(out, block.version.minor);
    PutU16(out, block.version.build);
    PutU16(out, block.version.revision);
    PutU16(out, static_cast<std::uint16_t>(block.translations.size()));
    for (std::uint32_t t : block.translations) PutU32(out, t);
    PutU16(out, static_cast<std::uint16_t>(block.strings.size()));
    for (const auto& [key, value] : block.strings) {
        if (key.size() > 0xFFFF || value.size() > 0xFFFF)
            throw std::invalid_argument("version block: text too long: " + key);
        PutU16(out, static_cast<std::uint16_t>(key.size()));
        out += key;
        PutU16(out, static_cast<std::uint16_t>(value.size()));
        out += value;
    }
    SetU32(out, kVersionMagicSize, static_cast<std::uint32_t>(out.size()));
    return out;
}

VersionBlock_t DecodeVersionBlock(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    try {
        ByteReader_t head(data, size);
        if (head.ReadBytes(kVersionMagicSize, "magic") != std::string_view(kMagic, kVersionMagicSize))
            throw ResourceError_t(EINVAL, name, "has no valid version block (bad magic)");
        const std::uint32_t declared = head.ReadU32("block size");
        // The buffer may be longer than the block, and what follows the declared size is ignored.
        // The lower bound of 12 keeps the subtraction for the second reader from wrapping below
        // zero.
        if (declared > size || declared < kVersionMagicSize + 4)
            throw ResourceError_t(EINVAL, name, "has a damaged version block (size)");
        ByteReader_t r(data + kVersionMagicSize + 4, declared - kVersionMagicSize - 4);
        VersionBlock_t block;
        block.version.major = r.ReadU16("major version");
        block.version.minor = r.ReadU16("minor version");
        block.version.build = r.ReadU16("build number");
        block.version.revision = r.ReadU16("revision");
        const std::uint16_t translations = r.ReadU16("translation count");
        // Tests the count before anything is stored: 3 translations need 12 bytes, so 10 left is
        // already an error.
        if (translations * 4u > r.Left()) throw detail::ShortRead_t{"translations"};
        for (unsigned i = 0; i < translations; ++i) block.translations.push_back(r.ReadU32("translation"));
        const std::uint16_t strings = r.ReadU16("string count");
        // Even an empty key with an empty value takes 4 bytes for its two lengths, which makes
        // this the least the strings can need.
        if (strings * 4u > r.Left()) throw detail::ShortRead_t{"strings"};
        for (unsigned i = 0; i < strings; ++i) {
            std::string_view key = r.ReadText16("string key");
            std::string_view value = r.ReadText16("string value");
            block.strings.emplace_back(std::string(key), std::string(value));
        }
        if (!r.AtEnd()) throw ResourceError_t(EINVAL, name, "has a damaged version block (trailing bytes)");
        return block;
    } catch (const detail::ShortRead_t& e) {
        throw ResourceError_t(EINVAL, name, std::string("has a damaged version block (") + e.field + ")");
    }
}

VersionBlock_t ReadVersionBlock(const std::string& path)
{
    Fd_t fd(path);
    if (fd.Get() < 0) throw ResourceError_t(errno, path, std::string("cannot be opened: ") + ErrorText(errno));
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) throw ResourceError_t(errno, path, "cannot be examined: " + ErrorText(errno));
    if (!S_ISREG(st.st_mode)) throw ResourceError_t(EINVAL, path, "is not a regular file");
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t start[8] = {};
    if (fileSize < sizeof start) throw ResourceError_t(EINVAL, path, "has no version information");
    ReadAt(fd.Get(), 0, sizeof start, start, path);
    // The literal is split because E is a hex digit and would otherwise be read as part of the \x
    // escape.
    if (std::memcmp(start, "\x7f" "ELF", 4) == 0) return ReadElfVersion(fd.Get(), fileSize, path);
    if (std::memcmp(start, kResourceMagic, sizeof start) == 0) return ResourceFile_t::Load(path).Version();
    throw ResourceError_t(EINVAL, path, "has no version information");
}

// Translation 0x04b00409 has language 0x0409 and code page 0x04b0; the halves are swapped to
// 0x040904b0 and the key holds "040904b0". The result has the form that VersionBlock_t::Find
// expects.
std::string VersionStringKey(std::uint32_t translation, std::string_view name)
{
    static const char hex[] = "0123456789abcdef";
    // Language (low word) first, then code page, each four digits.
    const std::uint32_t swapped = (translation << 16) | (translation >> 16);
    std::string key = "\\StringFileInfo\\";
    // Takes four bits at a time from the top, so leading zeros stay and there are always eight
    // digits.
    for (int shift = 28; shift >= 0; shift -= 4) key.push_back(hex[(swapped >> shift) & 0xF]);
    key += '\\';
    key += name;
    return key;
}

} // namespace pal
