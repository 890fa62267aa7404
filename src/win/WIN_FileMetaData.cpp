#include "win/WIN_FileMetaData.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_ResourceError.h"
#include "win/WIN_EnvironmentError.h"

#include <cerrno>

namespace win {

namespace {

pal::VersionBlock_t ReadBlock(const std::string& fileName)
{
    try {
        return pal::ReadVersionBlock(fileName);
    } catch (const pal::ResourceError_t& e) {
        throw EnvironmentError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()),
                                 "The file " + e.Path() + " " + e.Reason() + ".");
    }
}

} // namespace

FileMetaData_t::FileMetaData_t(const std::string& fileName) : FileMetaData_t(ReadBlock(fileName), fileName) {}

FileMetaData_t::FileMetaData_t(pal::VersionBlock_t block, std::string fileName)
    : block_(std::move(block)), version_(block_), fileName_(std::move(fileName))
{
}

std::uint32_t FileMetaData_t::GetTranslation() const
{
    glo::Assert(block_.translations.size() == 1, __FILE__, __LINE__);
    return block_.translations.front();
}

std::string FileMetaData_t::GetString(const std::string& name) const
{
    if (const std::string* value = block_.Find(pal::VersionStringKey(GetTranslation(), name))) return *value;
    throw EnvironmentError_t(__FILE__, __LINE__, ENOENT,
                             "The version information of " + fileName_ + " has no value \"" + name + "\".");
}

} // namespace win
