#ifndef WIN_VERSION_H
#define WIN_VERSION_H
// WIN_Version.h - a four-part file version (major, minor, build, revision), compared part by part.

#include <cstdint>
#include <string>

namespace pal {
struct VersionBlock_t;
}

namespace win {

class Version_t {
public:
    Version_t() = default;
    Version_t(std::uint16_t major, std::uint16_t minor, std::uint16_t build, std::uint16_t revision)
        : major_(major), minor_(minor), build_(build), revision_(revision) {}
    // The fixed file version of a version block.
    explicit Version_t(const pal::VersionBlock_t& block);

    std::uint16_t GetMajor() const noexcept { return major_; }
    std::uint16_t GetMinor() const noexcept { return minor_; }
    std::uint16_t GetBuild() const noexcept { return build_; }
    std::uint16_t GetRevision() const noexcept { return revision_; }

    // "major.minor.build.revision" in decimal.
    std::string ToString() const;

    bool operator<(const Version_t& other) const noexcept;
    bool operator==(const Version_t& other) const noexcept { return !(*this < other) && !(other < *this); }
    bool operator!=(const Version_t& other) const noexcept { return !(*this == other); }

private:
    std::uint16_t major_ = 0;
    std::uint16_t minor_ = 0;
    std::uint16_t build_ = 0;
    std::uint16_t revision_ = 0;
};

} // namespace win

#endif
