// IOA_Channel.cpp - identification of a unit and the channel's exchanges.

#include "ioa/IOA_Channel.h"

#include "ios/IOS_SerialLink.h"

#include <algorithm>

namespace ioa {

namespace {

// Runs the request and answer exchanges with a unit over a link, each wait bounded by a time-out.
// Construction identifies the unit first: its product data select the built-in table rows that
// complete or replace its protocol list, and that list then steers later choices, such as whether
// a name is asked for and how almanac records are laid out. An almanac transfer runs in a fixed
// order: record count, records, then a completion packet that names the command. The channel keeps
// a plain pointer to the link, so the link must outlive it.
constexpr std::uint32_t kProtocolListWait = 1000;

} // namespace

Channel_t::Channel_t(iol::Link_t& link) : link_(&link)
{
    Identify();
}

void Channel_t::Identify()
{
    link_->SendPacket(iol::Packet_t(kPidProductRequest), link_->timeout);
    link_->ReceivePacket(productData_, link_->timeout);
    try {
        link_->ReceivePacket(protocols_, kProtocolListWait);
    } catch (const glo::Timeout_t&) {
        // A unit that sends no list in time is handled like one that sends an empty list: the
        // built-in table supplies all entries below.
        protocols_.entries.clear();
    }
    if (!protocols_.entries.empty()) {
        // Additions go behind the reported entries, so they never come between a protocol and the
        // 'D' entries that Supports reads right after it.
        for (const auto& addition : LookUpProtocolAdditions(productData_.productId, productData_.softwareVersion))
            if (!protocols_.Holds(addition)) protocols_.entries.push_back(addition);
        if (!protocols_.Holds({'A', 1})) protocols_.entries.push_back({'A', 1});
    } else {
        protocols_.entries = LookUpCompleteProtocols(productData_.productId, productData_.softwareVersion);
    }
    // For a link that is not a serial one the cast gives null and the step is skipped. The flag is
    // written both ways, so a value left by an earlier channel on the same link does not persist.
    if (auto* serial = dynamic_cast<ios::SerialLink_t*>(link_)) serial->segmented = protocols_.Holds({'T', 1});
    RequestData();
}

void Channel_t::SendCommand(std::uint16_t code)
{
    link_->SendPacket(CommandPacket_t(code), link_->timeout);
}

void Channel_t::RequestData(const std::set<int>& kinds)
{
    link_->SendPacket(DataRqst_t(kinds), link_->timeout);
}

std::uint16_t Channel_t::ReceiveRecords()
{
    RecordsPacket_t records;
    link_->ReceivePacket(records, link_->timeout);
    return records.value;
}

// The code must be that of the command the transfer belongs to; an almanac, for example, has to
// end with kCmdAlmanac (1).
void Channel_t::ExpectTransferComplete(std::uint16_t code)
{
    TransferCompletePacket_t complete;
    link_->ReceivePacket(complete, link_->timeout);
    if (complete.value != code) throw Exception_t(__FILE__, __LINE__, "unexpected end of transfer");
}

TimeData_t Channel_t::GetDateTime()
{
    SendCommand(kCmdDateTime);
    TimeData_t time;
    link_->ReceivePacket(time, link_->timeout);
    return time;
}

void Channel_t::SetDateTime(const TimeData_t& time)
{
    link_->SendPacket(time, link_->timeout);
    link_->SendPacket(ClockSetPacket_t(0), link_->timeout);
}

void Channel_t::GetRegionInfo(iol::Packet_t& packet)
{
    SendCommand(kCmdRegionInfo);
    link_->ReceivePacket(packet, link_->timeout);
}

std::uint32_t Channel_t::GetUnitId()
{
    SendCommand(kCmdUnitId);
    UnitIdPacket_t answer;
    link_->ReceivePacket(answer, link_->timeout);
    return answer.unitId;
}

void Channel_t::SendUnitName(const std::string& name)
{
    link_->SendPacket(UnitNamePacket_t(name), link_->timeout);
}

std::string Channel_t::GetUnitName()
{
    link_->SendPacket(iol::Packet_t(kPidUnitNameRequest), link_->timeout);
    UnitNamePacket_t answer;
    link_->ReceivePacket(answer, link_->timeout);
    return answer.name;
}

std::string Channel_t::GetUnitDescription(const std::string& extra)
{
    std::string name;
    if (protocols_.Supports({'A', 601})) {
        try {
            name = GetUnitName();
        } catch (...) {
            // A failed name exchange is not passed on; the empty name makes the model name below
            // serve instead.
            name.clear();
        }
    }
    if (!name.empty()) return name;
    std::string description = productData_.GetModelName();
    // Model name "Unit" with extra "COM1" gives "Unit (COM1)"; without a model name the result is
    // "(COM1)".
    if (!extra.empty()) description += (description.empty() ? "(" : " (") + extra + ")";
    return description;
}

void Channel_t::Abort()
{
    // The owner's cancel is held back while the unit is told, then set again: every later wait
    // of the worker (its calls to the dialog among them) ends at once.
    struct SetAgain_t {
        thr::Event_t& event;
        ~SetAgain_t() { event.Set(); }
    } setAgain{link_->abortEvent};
    // The reset has to come before the send, which needs a link that is not cancelled. The guard
    // above sets the event again even when the send throws.
    link_->abortEvent.Reset();
    link_->SendPacket(CommandPacket_t(kCmdAbort), std::min(link_->timeout, kAbortTimeout));
}

void Channel_t::GetFile(const VftpFile_t& wanted, const std::string& localPath)
{
    Vftp_t(*link_).GetFile(wanted, localPath);
}

void Channel_t::SendAlmanac(const Almanac_t& almanac)
{
    link_->SendPacket(RecordsPacket_t(static_cast<std::uint16_t>(almanac.size())), link_->timeout);
    for (const auto& entry : almanac) link_->Send(entry.Write(), link_->timeout);
    link_->SendPacket(TransferCompletePacket_t(kCmdAlmanac), link_->timeout);
}

void Channel_t::ReceiveAlmanac(Almanac_t& almanac)
{
    // Made before the command goes out: when the list holds no known almanac type the constructor
    // throws, and the unit has not been asked for anything.
    const AlmanacEntry_t layout(protocols_);
    try {
        SendCommand(kCmdAlmanac);
        const std::uint16_t count = ReceiveRecords();
        if (count > almanac.size()) throw Exception_t(__FILE__, __LINE__, "too many almanac records");
        for (std::uint16_t counter = 0; counter < count; ++counter) {
            AlmanacEntry_t entry = layout;
            link_->ReceivePacket(entry, link_->timeout);
            // Without a number in the record, its place in the transfer stands for it: the first
            // record gets 0. Slots that receive no record keep what the caller had in them.
            if (!entry.hasSatelliteNumber) entry.satelliteNumber = static_cast<std::uint8_t>(counter);
            // A record for a satellite beyond the 32 has no place: skipped.
            if (entry.satelliteNumber < almanac.size()) almanac[entry.satelliteNumber] = entry;
        }
        ExpectTransferComplete(kCmdAlmanac);
    } catch (const glo::Terminate_t&) {
        Abort();
        throw;
    }
}

} // namespace ioa
