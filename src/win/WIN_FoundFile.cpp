#include "win/WIN_FoundFile.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_FileSearch.h"
#include "win/WIN_Exception.h"
#include "win/WIN_File.h"

#include <cerrno>

namespace win {

static_assert(kFileAttributeReadOnly == pal::kAttributeReadOnly && kFileAttributeHidden == pal::kAttributeHidden
                  && kFileAttributeDirectory == pal::kAttributeDirectory
                  && kFileAttributeNormal == pal::kAttributeNormal,
              "attribute bits are handed through unchanged");

FoundFile_t::FoundFile_t() = default;

FoundFile_t::FoundFile_t(const std::string& pattern)
{
    FindFirst(pattern);
}

FoundFile_t::~FoundFile_t() = default;

void FoundFile_t::FindFirst(const std::string& pattern)
{
    Close();
    try {
        search_ = std::make_unique<pal::FileSearch_t>(pattern);
    } catch (const pal::SystemError_t& e) {
        if (e.Code() == ENOENT || e.Code() == ENOTDIR) return;
        throw Error_t(__FILE__, __LINE__, static_cast<std::uint32_t>(e.Code()));
    }
    if (!Advance()) Close();
}

void FoundFile_t::FindNext()
{
    glo::Assert(IsOpen(), __FILE__, __LINE__);
    if (!Advance()) Close();
}

void FoundFile_t::Close()
{
    search_.reset();
}

bool FoundFile_t::Advance()
{
    pal::FoundEntry_t entry;
    if (!search_->Next(entry)) return false;
    data_.fileName = std::move(entry.name);
    data_.attributes = entry.attributes;
    data_.fileSizeHigh = static_cast<std::uint32_t>(entry.size >> 32);
    data_.fileSizeLow = static_cast<std::uint32_t>(entry.size);
    data_.creationTime = entry.creationTime;
    data_.lastAccessTime = entry.lastAccessTime;
    data_.lastWriteTime = entry.lastWriteTime;
    return true;
}

} // namespace win
