/*
 * Builds a version from a version block's four numbers and gives its text and the ordering from
 * which the header derives equality.
 */
#include "win/WIN_Version.h"

#include "pal/PAL_Version.h"

#include <tuple>

namespace win {

Version_t::Version_t(const pal::VersionBlock_t& block)
    : Version_t(block.version.major, block.version.minor, block.version.build, block.version.revision)
{
}

std::string Version_t::ToString() const
{
    return std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(build_) + "." +
           std::to_string(revision_);
}

bool Version_t::operator<(const Version_t& other) const noexcept
{
    return std::tie(major_, minor_, build_, revision_) <
           std::tie(other.major_, other.minor_, other.build_, other.revision_);
}

} // namespace win
