/*
 * Serves reads and writes at a running position over one host file. Reads and the read-only open
 * run through the resolver, which can ask for the medium and repeat the step, while writes and the
 * writable open report a failure at once. Position and size are kept in the object, so the last
 * seek or transfer decides where the next one lands.
 */
#include "mpl/MPL_FileMedia.h"

#include "dsk/DSK_Exceptions.h"
#include "pal/PAL_Error.h"
#include "thr/THR_Event.h"
#include "win/WIN_Exception.h"

#include <cerrno>

namespace mpl {

FileMedia_t::FileMedia_t(const std::string& path, bool readOnly, const thr::Event_t* terminate)
    : FileMedia_t(path, readOnly, std::string(), nullptr, terminate)
{
}

FileMedia_t::FileMedia_t(const std::string& path, bool readOnly, const std::string& promptText,
                         dsk::MediaPrompterIntf_t* prompter, const thr::Event_t* terminate)
    : path_(path), readOnly_(readOnly), terminate_(terminate),
      resolver_(std::make_unique<dsk::MediaResolver_t>(path, promptText, prompter, terminate))
{
    if (readOnly) {
        // An image on a removable medium that is not in its drive is asked for as a read asks.
        resolver_->Run([this] { Open(pal::Disposition_t::OpenExisting); });
        return;
    }
    try {
        Open(pal::Disposition_t::OpenAlways);
    } catch (const pal::SystemError_t&) {
        throw dsk::FileNotFound_t(__FILE__, __LINE__, path);
    }
}

void FileMedia_t::Open(pal::Disposition_t disposition)
{
    if (readOnly_)
        file_ = pal::File_t(path_, pal::kAccessRead, disposition, pal::kShareRead);
    else
        file_ = pal::File_t(path_, pal::kAccessRead | pal::kAccessWrite, disposition, pal::kShareNone);
    try {
        size_ = file_.GetSize();
    } catch (const pal::SystemError_t&) {
        // A file whose size is unknown is not kept open, so an open file_ implies that size_ was
        // read.
        file_.Close();
        throw;
    }
}

void FileMedia_t::CheckTerminate() const
{
    if (terminate_ && terminate_->Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
}

std::uint32_t FileMedia_t::GetSize()
{
    // Capped because a file may hold 0x100000000 bytes or more, which 32 bits cannot express.
    return size_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size_);
}

void FileMedia_t::Write(const std::uint8_t* bytes, std::uint32_t count)
{
    CheckTerminate();
    glo::Assert(!readOnly_, __FILE__, __LINE__);
    // Lets the file end at exactly 4 GiB: at position 0xFFFFFFFF one byte passes and two give
    // EFBIG.
    if (position_ + count > 0x100000000ull) win::ThrowSystemError(__FILE__, __LINE__, EFBIG);
    try {
        if (!file_.IsOpen()) Open(pal::Disposition_t::OpenExisting);
        file_.WriteAt(position_, bytes, count);
    } catch (const pal::SystemError_t& e) {
        win::ThrowSystemError(__FILE__, __LINE__, e.Code());
    }
    // Advanced only after the write succeeded, so a failed one can be repeated at the same
    // position.
    position_ += count;
    if (position_ > size_) size_ = position_;
}

std::uint32_t FileMedia_t::Read(std::uint8_t* bytes, std::uint32_t count)
{
    CheckTerminate();
    std::size_t got = 0;
    resolver_->Run([&] {
        // A medium put back is a new mount: the old descriptor stays dead, so the retry opens
        // the file again (never creating it on whatever medium is in the drive now).
        if (!file_.IsOpen()) Open(pal::Disposition_t::OpenExisting);
        try {
            got = file_.ReadAt(position_, bytes, count);
        } catch (const pal::SystemError_t&) {
            // Closing sends the retry, or the next Read, through the reopening above.
            file_.Close();
            throw;
        }
    });
    // Moves by the bytes actually read, which may be fewer than count.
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

} // namespace mpl
