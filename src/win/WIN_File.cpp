#include "win/WIN_File.h"

#include "pal/PAL_Error.h"

#include <cerrno>
#include <limits>

namespace win {

FileError_t::FileError_t(const char* sourceFile, unsigned line) : Error_t(sourceFile, line) {}

FileError_t::FileError_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string path)
    : Error_t(sourceFile, line, code), path_(std::move(path))
{
}

FileTooLarge_t::FileTooLarge_t(const char* sourceFile, unsigned line, std::string path)
    : FileError_t(sourceFile, line, EFBIG, std::move(path))
{
}

FileNotFound_t::FileNotFound_t(const char* sourceFile, unsigned line, std::string path)
    : glo::Exception_t(sourceFile, line, path, {}), path_(path)
{
}

namespace {

bool ToDisposition(std::uint32_t value, pal::Disposition_t& disposition)
{
    switch (value) {
    case kCreateNew: disposition = pal::Disposition_t::CreateNew; return true;
    case kCreateAlways: disposition = pal::Disposition_t::CreateAlways; return true;
    case kOpenExisting: disposition = pal::Disposition_t::OpenExisting; return true;
    case kOpenAlways: disposition = pal::Disposition_t::OpenAlways; return true;
    case kTruncateExisting: disposition = pal::Disposition_t::TruncateExisting; return true;
    default: return false;
    }
}

} // namespace

File_t::File_t(const std::string& path, std::uint32_t desiredAccess, std::uint32_t creationDisposition,
               std::uint32_t flagsAndAttributes, std::uint32_t shareMode)
{
    Open(path, desiredAccess, creationDisposition, flagsAndAttributes, shareMode);
}

File_t::~File_t()
{
    try {
        Close();
    } catch (...) {
    }
}

void File_t::Fail(unsigned line, int code) const
{
    throw FileError_t(__FILE__, line, static_cast<std::uint32_t>(code), path_);
}

template <class F>
auto File_t::Call(unsigned line, F&& f) const -> decltype(f())
{
    if (!file_.IsOpen()) Fail(line, EBADF);
    try {
        return f();
    } catch (const pal::SystemError_t& e) {
        Fail(line, e.Code());
    }
}

void File_t::Open(const std::string& path, std::uint32_t desiredAccess, std::uint32_t creationDisposition,
                  std::uint32_t /*flagsAndAttributes*/, std::uint32_t shareMode)
{
    Close();
    path_ = path;
    pal::Disposition_t disposition;
    if (!ToDisposition(creationDisposition, disposition)) Fail(__LINE__, EINVAL);
    std::uint32_t access = 0;
    if (desiredAccess & kGenericRead) access |= pal::kAccessRead;
    if (desiredAccess & kGenericWrite) access |= pal::kAccessWrite;
    std::uint32_t share = 0;
    if (shareMode & kFileShareRead) share |= pal::kShareRead;
    if (shareMode & kFileShareWrite) share |= pal::kShareWrite;
    if (shareMode & kFileShareDelete) share |= pal::kShareDelete;
    try {
        file_ = pal::File_t(path, access, disposition, share);
    } catch (const pal::SystemError_t& e) {
        Fail(__LINE__, e.Code());
    }
    access_ = desiredAccess;
}

std::uint64_t File_t::GetSize64() const
{
    return Call(__LINE__, [&] { return file_.GetSize(); });
}

std::uint32_t File_t::GetSize() const
{
    const std::uint64_t size = GetSize64();
    if (size > std::numeric_limits<std::uint32_t>::max()) throw FileTooLarge_t(__FILE__, __LINE__, path_);
    return static_cast<std::uint32_t>(size);
}

std::uint32_t File_t::Read(void* buffer, std::uint32_t count)
{
    return Call(__LINE__, [&] { return static_cast<std::uint32_t>(file_.Read(buffer, count)); });
}

std::uint32_t File_t::Write(const void* buffer, std::uint32_t count)
{
    glo::Assert((access_ & kGenericWrite) != 0, __FILE__, __LINE__);
    return Call(__LINE__, [&] { return static_cast<std::uint32_t>(file_.Write(buffer, count)); });
}

std::uint64_t File_t::Seek(std::int64_t offset, std::uint32_t origin)
{
    using Origin_t = pal::File_t::Origin_t;
    if (origin > kFileEnd) Fail(__LINE__, EINVAL);
    const Origin_t from = origin == kFileBegin ? Origin_t::Begin
                          : origin == kFileCurrent ? Origin_t::Current : Origin_t::End;
    return Call(__LINE__, [&] { return file_.Seek(offset, from); });
}

void File_t::Truncate()
{
    Seek(0, kFileBegin);
    Call(__LINE__, [&] { file_.Truncate(0); });
}

void File_t::Flush()
{
    glo::Assert((access_ & kGenericWrite) != 0, __FILE__, __LINE__);
    Call(__LINE__, [&] { file_.Flush(); });
}

void File_t::Close()
{
    if (!file_.IsOpen()) return;
    int code = 0;
    if ((access_ & kGenericWrite) != 0) {
        try {
            file_.Flush();
        } catch (const pal::SystemError_t& e) {
            code = e.Code();
        }
    }
    // Released even when flushing failed.
    try {
        file_.Close();
    } catch (const pal::SystemError_t& e) {
        if (code == 0) code = e.Code();
    }
    if (code != 0) Fail(__LINE__, code);
}

} // namespace win
