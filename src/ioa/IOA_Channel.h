#ifndef IOA_CHANNEL_H
#define IOA_CHANNEL_H
// IOA_Channel.h - the application layer over a link. Opening it identifies the unit (product
// data and protocol list, completed from built-in tables for units that report an incomplete
// list or none); its exchanges are commands, record counts, date and time, unit id and name,
// region information and the almanac in both directions.

#include "iol/IOL_Link.h"
#include "ioa/IOA_Identity.h"
#include "ioa/IOA_Pvt.h"
#include "ioa/IOA_Vftp.h"

#include <optional>
#include <set>
#include <string>

namespace ioa {

class Channel_t {
public:
    // The unit lists a record type no reader here knows.
    class DataTypeNotFound_t : public Exception_t {
    public:
        using Exception_t::Exception_t;
    };

    // Sends the product request and waits for the product data (glo::Timeout_t) and up to a
    // second for the protocol list.
    explicit Channel_t(iol::Link_t& link);
    virtual ~Channel_t() = default;
    Channel_t(const Channel_t&) = delete;
    Channel_t& operator=(const Channel_t&) = delete;

    const ProductData_t& GetProductData() const noexcept { return productData_; }
    const Protocols_t& GetProtocols() const noexcept { return protocols_; }
    iol::Link_t& GetLink() noexcept { return *link_; }

    void SendCommand(std::uint16_t code);
    void RequestData(const std::set<int>& kinds = {});
    std::uint16_t ReceiveRecords();
    void ExpectTransferComplete(std::uint16_t code);
    TimeData_t GetDateTime();
    void SetDateTime(const TimeData_t& time);
    void GetRegionInfo(iol::Packet_t& packet);
    std::uint32_t GetUnitId();
    std::string GetUnitName();
    // Gives the unit a new name (packet 525) within the link's time-out.
    void SendUnitName(const std::string& name);
    // The unit's name when it offers one, else its model name with " (extra)" when extra is set.
    std::string GetUnitDescription(const std::string& extra);
    // Makes the link usable again after its abort event was set, and tells the unit to stop. The
    // telling waits at most kAbortTimeout for each answer (a serial send tries three times), so
    // that a cancelled worker ends well within the 3000 ms its dialog waits for it, even when the
    // link's own time-out is the 15 s of a map upload.
    static constexpr std::uint32_t kAbortTimeout = 500;
    void Abort();
    void SendAlmanac(const Almanac_t& almanac);
    // Fetches a file of the unit into the local path (ioa::Vftp_t).
    void GetFile(const VftpFile_t& wanted, const std::string& localPath);
    // Records whose satellite number has no place among the 32 are skipped.
    void ReceiveAlmanac(Almanac_t& almanac);

private:
    void Identify();

    iol::Link_t* link_;
    ProductData_t productData_;
    Protocols_t protocols_;
};

// The built-in lists: the complete list of a unit that reports none (empty when the table
// has no row for it), and the entries added to a reported list.
std::vector<Protocol_t> LookUpCompleteProtocols(std::uint16_t productId, std::int16_t softwareVersion);
std::vector<Protocol_t> LookUpProtocolAdditions(std::uint16_t productId, std::int16_t softwareVersion);

} // namespace ioa

#endif
