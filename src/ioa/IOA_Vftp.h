#ifndef IOA_VFTP_H
#define IOA_VFTP_H
// IOA_Vftp.h - fetching one file from the unit: the request names it, the unit accepts or
// refuses with a code and a text, then streams the bytes in numbered data packets; a packet
// shorter than a full one ends the file. The bytes go into a local file.

#include "glo/GLO_Exception.h"
#include "iol/IOL_Link.h"
#include "iol/IOL_Packet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ioa {

enum : std::uint16_t { kPidVftpRequest = 89, kPidVftpData = 90, kPidVftpAccept = 91, kPidVftpError = 92 };

// The bytes one data packet carries at most; fewer mark the last packet.
constexpr std::size_t kVftpDataMax = 254;
// The largest file a fetch takes: the files fetched are small lists, and a unit that streams full
// packets without end must not fill the disk.
constexpr std::uint64_t kVftpFileMax = 16u << 20;

// What to fetch: the request's second and third selectors and the name on the unit.
struct VftpFile_t {
    std::int32_t second = 0;
    std::int32_t third = 0;
    std::string name;
};

class VftpRequest_t : public iol::Packet_t {
public:
    VftpRequest_t() : iol::Packet_t(kPidVftpRequest) {}
    VftpRequest_t(std::int32_t first, const VftpFile_t& wanted)
        : iol::Packet_t(kPidVftpRequest), first(first), second(wanted.second), third(wanted.third), name(wanted.name) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::int32_t first = 0, second = 0, third = 0;
    std::string name;
};

class VftpData_t : public iol::Packet_t {
public:
    VftpData_t() : iol::Packet_t(kPidVftpData) {}
    VftpData_t(std::uint8_t sequence, std::vector<std::uint8_t> bytes)
        : iol::Packet_t(kPidVftpData), sequence(sequence), data(std::move(bytes)) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint8_t sequence = 0;
    std::vector<std::uint8_t> data;
};

class VftpAccept_t : public iol::Packet_t {
public:
    VftpAccept_t() : iol::Packet_t(kPidVftpAccept) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint32_t value = 0;
};

class VftpError_t : public iol::Packet_t {
public:
    VftpError_t() : iol::Packet_t(kPidVftpError) {}
    VftpError_t(std::int32_t code, std::string text) : iol::Packet_t(kPidVftpError), code(code), text(std::move(text)) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::int32_t code = 0;
    std::string text;
};

class VftpException_t : public glo::Exception_t {
public:
    VftpException_t(const char* sourceFile, unsigned line, std::string message = {})
        : glo::Exception_t(sourceFile, line, std::move(message), {})
    {
    }
};

class VftpLocalFileError_t : public VftpException_t {
public:
    VftpLocalFileError_t(const char* sourceFile, unsigned line, std::string path)
        : VftpException_t(sourceFile, line), path(std::move(path))
    {
    }
    std::string path;
};

class VftpInternalError_t : public VftpException_t {
public:
    using VftpException_t::VftpException_t;
};

// The unit's refusal: "Code: 2" or "Code: 3, text".
class VftpTransferError_t : public VftpException_t {
public:
    VftpTransferError_t(const char* sourceFile, unsigned line, std::int32_t code, const std::string& text);
    std::int32_t code;
    std::string text;
};

class Vftp_t {
public:
    explicit Vftp_t(iol::Link_t& link) : link_(&link) {}
    // The local file is created (or truncated) and holds what arrived, also when the fetch fails.
    void GetFile(const VftpFile_t& wanted, const std::string& localPath);

private:
    void ReceiveData(int file, const std::string& localPath);
    iol::Link_t* link_;
};

} // namespace ioa

#endif
