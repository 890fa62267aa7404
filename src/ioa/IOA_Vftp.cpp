// IOA_Vftp.cpp - the file fetch and its packets.

#include "ioa/IOA_Vftp.h"

#include "iol/IOL_Exception.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ioa {
namespace {

void Check(const iol::FrameStream_t& in, const iol::Frame_t& frame, bool valid, const char* source)
{
    if (in.fail() || !valid) throw iol::BadFrame_t(frame, source, __LINE__);
}

iol::Frame_t Finish(std::uint16_t id, iol::FrameStream_t& out, const char* source)
{
    glo::Assert(out.good(), source, __LINE__);
    return iol::Frame_t(id, out);
}

// Closes the descriptor however the fetch ends.
struct File_t {
    int fd;
    ~File_t()
    {
        if (fd >= 0) ::close(fd);
    }
};

void WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, const std::string& path)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw VftpLocalFileError_t("IOA_Vftp", __LINE__, path);
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

} // namespace

void VftpRequest_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOA_VftpRequest", __LINE__);
    iol::FrameStream_t in(frame);
    std::uint16_t a = 0, b = 0, c = 0;
    in.Get(a).Get(b).Get(c);
    std::string text;
    in.GetZString(text);
    Check(in, frame, a <= 1 && b <= 5 && (c <= 3 || c == 10), "IOA_VftpRequest");
    first = a;
    second = b;
    third = c;
    name = text;
}

iol::Frame_t VftpRequest_t::Write() const
{
    iol::FrameStream_t out;
    out.Put(static_cast<std::uint16_t>(first)).Put(static_cast<std::uint16_t>(second)).Put(static_cast<std::uint16_t>(third));
    out.PutZString(name);
    return Finish(id, out, "IOA_VftpRequest");
}

void VftpData_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOA_VftpData", __LINE__);
    if (frame.GetLength() < 1) throw iol::BadFrame_t(frame, "IOA_VftpData", __LINE__);
    sequence = frame.GetBytes()[0];
    data.assign(frame.GetBytes().begin() + 1, frame.GetBytes().end());
}

iol::Frame_t VftpData_t::Write() const
{
    std::vector<std::uint8_t> bytes{sequence};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return iol::Frame_t(id, std::move(bytes));
}

void VftpAccept_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOA_VftpAccept", __LINE__);
    iol::FrameStream_t in(frame);
    std::uint32_t v = 0;
    in.Get(v);
    Check(in, frame, true, "IOA_VftpAccept");
    value = v;
}

iol::Frame_t VftpAccept_t::Write() const
{
    iol::FrameStream_t out;
    out.Put(value);
    return Finish(id, out, "IOA_VftpAccept");
}

void VftpError_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOA_VftpError", __LINE__);
    iol::FrameStream_t in(frame);
    std::uint16_t c = 0;
    in.Get(c);
    std::string t;
    in.GetZString(t);
    Check(in, frame, c <= 5, "IOA_VftpError");
    code = c;
    text = t;
}

iol::Frame_t VftpError_t::Write() const
{
    iol::FrameStream_t out;
    out.Put(static_cast<std::uint16_t>(code));
    out.PutZString(text);
    return Finish(id, out, "IOA_VftpError");
}

VftpTransferError_t::VftpTransferError_t(const char* sourceFile, unsigned line, std::int32_t errorCode,
                                         const std::string& errorText)
    : VftpException_t(sourceFile, line, "Code: " + std::to_string(errorCode) + (errorText.empty() ? "" : ", " + errorText)),
      code(errorCode), text(errorText)
{
}

void Vftp_t::GetFile(const VftpFile_t& wanted, const std::string& localPath)
{
    const File_t file{::open(localPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0) throw VftpLocalFileError_t("IOA_Vftp", __LINE__, localPath);
    link_->SendPacket(VftpRequest_t(0, wanted), link_->timeout);
    iol::Frame_t frame;
    link_->Receive(frame, link_->timeout);
    if (frame.id == kPidVftpAccept) {
        VftpAccept_t().Read(frame);
        ReceiveData(file.fd, localPath);
        return;
    }
    if (frame.id == kPidVftpError) {
        VftpError_t error;
        error.Read(frame);
        throw VftpTransferError_t("IOA_Vftp", __LINE__, error.code, error.text);
    }
    throw VftpInternalError_t("IOA_Vftp", __LINE__);
}

void Vftp_t::ReceiveData(int file, const std::string& localPath)
{
    std::uint8_t previous = 1;
    std::uint64_t written = 0;
    iol::Frame_t frame;
    for (link_->Receive(frame, link_->timeout); frame.id != kPidVftpError; link_->Receive(frame, link_->timeout)) {
        if (frame.id != kPidVftpData) throw VftpInternalError_t("IOA_Vftp", __LINE__, "unexpected frame " + std::to_string(frame.id));
        VftpData_t data;
        data.Read(frame);
        if (data.sequence == previous) continue;  // a repeat
        previous = data.sequence;
        written += data.data.size();
        if (written > kVftpFileMax) throw VftpInternalError_t("IOA_Vftp", __LINE__, "the unit's file is too large");
        WriteAll(file, data.data.data(), data.data.size(), localPath);
        if (data.data.size() < kVftpDataMax) return;
    }
    VftpError_t error;
    error.Read(frame);
    throw VftpTransferError_t("IOA_Vftp", __LINE__, error.code, error.text);
}

} // namespace ioa
