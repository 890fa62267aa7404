/*
 * Serves a host file as a medium: Seek sets the position, and Read and Write work there and move
 * it on by the bytes handled. The size is tracked here instead of being asked for again, and
 * failures of the pal layer are turned into other exceptions. A set terminate event stops the next
 * seek, read or write.
 */
#include "dsk/DSK_FileMedia.h"

#include "dsk/DSK_Exceptions.h"
#include "pal/PAL_Error.h"
#include "thr/THR_Event.h"
#include "win/WIN_Exception.h"

#include <cerrno>

namespace dsk {

FileMedia_t::FileMedia_t(const std::string& path, bool readOnly, const thr::Event_t* terminate)
    : path_(path), readOnly_(readOnly), terminate_(terminate)
{
    try {
        // A writable medium is created when missing and shared with no one; a read-only one must
        // exist.
        if (readOnly)
            file_ = pal::File_t(path, pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareRead);
        else
            file_ = pal::File_t(path, pal::kAccessRead | pal::kAccessWrite, pal::Disposition_t::OpenAlways,
                                pal::kShareNone);
        size_ = file_.GetSize();
    } catch (const pal::SystemError_t&) {
        throw FileNotFound_t(__FILE__, __LINE__, path);
    }
}

void FileMedia_t::CheckTerminate() const
{
    if (terminate_ && terminate_->Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
}

std::uint32_t FileMedia_t::GetSize()
{
    // Larger files report 4294967295, the most 32 bits hold.
    return size_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size_);
}

void FileMedia_t::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    CheckTerminate();
    glo::Assert(!readOnly_, __FILE__, __LINE__);
    // Checked before writing: a write may end exactly at 4 GiB but not a byte beyond.
    if (position_ + count > 0x100000000ull) win::ThrowSystemError(__FILE__, __LINE__, EFBIG);
    try {
        file_.WriteAt(position_, bytes, count);
    } catch (const pal::SystemError_t& e) {
        win::ThrowSystemError(__FILE__, __LINE__, e.Code());
    }
    position_ += count;
    if (position_ > size_) size_ = position_;
}

std::uint32_t FileMedia_t::Read(std::uint8_t* bytes, std::uint32_t count)
{
    CheckTerminate();
    std::size_t got = 0;
    try {
        got = file_.ReadAt(position_, bytes, count);
    } catch (const pal::SystemError_t&) {
        throw FileNotFound_t(__FILE__, __LINE__, path_);
    }
    // A read near the end may be short; the position moves only by what arrived.
    position_ += got;
    return static_cast<std::uint32_t>(got);
}

void FileMedia_t::Seek(std::uint32_t position)
{
    CheckTerminate();
    position_ = position;
}

void FileMedia_t::Flush()
{
    if (readOnly_) return;
    try {
        file_.Flush();
    } catch (const pal::SystemError_t& e) {
        win::ThrowSystemError(__FILE__, __LINE__, e.Code());
    }
}

} // namespace dsk
