/*
 * Checks the request for a file mapping, settles its size and takes a descriptor of its own, which
 * views later map from. Arguments and access are checked before the descriptor is duplicated, so
 * those failures have nothing to release. No memory is mapped here.
 */
#include "win/WIN_MappedFile.h"

#include "win/WIN_File.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace win {

MappedFileError_t::MappedFileError_t(const char* sourceFile, unsigned line) : Error_t(sourceFile, line) {}

MappedFileError_t::MappedFileError_t(const char* sourceFile, unsigned line, std::uint32_t code)
    : Error_t(sourceFile, line, code)
{
}

MappedFile_t::MappedFile_t(const File_t& file, const void* /*security*/, std::uint32_t protection,
                           std::uint32_t maximumSizeHigh, std::uint32_t maximumSizeLow, const char* name)
{
    if (name != nullptr && *name != '\0') throw MappedFileError_t(__FILE__, __LINE__, ENOTSUP);
    if (protection != kPageReadOnly && protection != kPageReadWrite)
        throw MappedFileError_t(__FILE__, __LINE__, EINVAL);
    writable_ = protection == kPageReadWrite;
    if (!file.IsOpen()) throw MappedFileError_t(__FILE__, __LINE__, EBADF);
    if (writable_ && (file.GetAccess() & kGenericWrite) == 0) throw MappedFileError_t(__FILE__, __LINE__, EACCES);

    std::uint64_t fileSize = 0;
    try {
        fileSize = file.GetSize64();
    } catch (const Error_t& e) {
        // Rewrapped so that callers catching only MappedFileError_t see this failure too, with its
        // code kept.
        throw MappedFileError_t(__FILE__, __LINE__, e.GetCode());
    }
    // The halves form one 64-bit size: high 1 and low 0 mean 4 GiB. A size below the file's is
    // accepted and covers just its beginning.
    const std::uint64_t wanted = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    size_ = wanted == 0 ? fileSize : wanted;
    if (size_ == 0) throw MappedFileError_t(__FILE__, __LINE__, EINVAL);
    if (size_ > fileSize && !writable_) throw MappedFileError_t(__FILE__, __LINE__, EINVAL);

    fd_ = ::fcntl(file.GetDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) throw MappedFileError_t(__FILE__, __LINE__);
    if (size_ > fileSize && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        // The code is saved first because close may change errno. The descriptor must be closed
        // here, since a constructor that throws does not run the destructor.
        const int code = errno;
        ::close(fd_);
        fd_ = -1;
        throw MappedFileError_t(__FILE__, __LINE__, static_cast<std::uint32_t>(code));
    }
}

MappedFile_t::~MappedFile_t()
{
    if (fd_ >= 0) ::close(fd_);
}

} // namespace win
