/*
 * Carries out one transfer with a GPS unit and turns whatever ends it into a stored outcome and,
 * where needed, a message. RunGpsTransfer picks the plain or the serial worker and catches what
 * Run throws. Run opens the link, splits the requested items into those the unit can take and the
 * rest, then goes through the virtual Transfer to the send or receive path. The region check must
 * come before a map transfer, because it fills the map limit and memory size that the send path
 * tests. The outcome is written under its mutex, which is released before a message is shown,
 * because showing one waits for the user.
 */
#include "VDX_GpsXferThread.h"

#include "APP_Text.h"
#include "APP_UserData.h"
#include "VDX_ReceivedData.h"
#include "VDX_MapBuilder.h"
#include "vdx/VDX_CardImage.h"
#include "thr/THR_Progress.h"
#include "dio/DIO_Exception.h"
#include "ioa/upload/IOA_FileSender.h"
#include "ioa/IOA_Packet.h"
#include "iol/IOL_Exception.h"
#include "thr/THR_Delay.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_Exception.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace vdx {

namespace {

// These sets list the data type numbers accepted in the protocol checks of SupportedItems. Adding
// a number lets the item through to the transfer, so the code that handles that type has to exist
// first.
const std::set<std::uint16_t> kWaypointTypes{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 150, 151, 152, 154, 155, 400, 403};
const std::set<std::uint16_t> kRouteHeaderTypes{200, 201, 202};
const std::set<std::uint16_t> kRouteLinkTypes{210};
const std::set<std::uint16_t> kTrackPointTypes{300, 301, 302};
const std::set<std::uint16_t> kTrackHeaderTypes{310, 311, 312};

// A protocol check; a list too short for it counts as not supported.
bool Offers(const ioa::Protocols_t& protocols, std::uint16_t number, const std::vector<std::set<std::uint16_t>>& types = {})
{
    try {
        return protocols.Supports({'A', number}, types);
    } catch (const ioa::Exception_t&) {
        return false;
    }
}

// Keeps the link's time-out of the moment and gives it back on the way out.
class LinkTimeoutGuard_t {
public:
    // The member order matters: saved_ takes the old time-out in the initializer list, before the
    // body overwrites it. The link must outlive the guard, which holds only a reference.
    LinkTimeoutGuard_t(iol::Link_t& link, std::uint32_t timeout) : link_(link), saved_(link.timeout) { link.timeout = timeout; }
    ~LinkTimeoutGuard_t() { link_.timeout = saved_; }
    LinkTimeoutGuard_t(const LinkTimeoutGuard_t&) = delete;
    LinkTimeoutGuard_t& operator=(const LinkTimeoutGuard_t&) = delete;

private:
    iol::Link_t& link_;
    std::uint32_t saved_;
};

} // namespace

void ForceBackTo9600(ios::SerialLink_t& link) noexcept
{
    // At 9600 already there is nothing to set, and the link's delay function stays untouched.
    if (link.GetRate() == 9600) return;
    const auto interruptible = link.delay;
    try {
        // SetRate may wait through link.delay, and after a cancel that wait would be cut short, so
        // a plain sleep stands in for it. The original function is put back below on both the
        // normal and the failing path.
        link.delay = [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        link.SetRate(9600);
    } catch (...) {
        // a port that refuses the rate now is closed with the link in a moment anyway
    }
    link.delay = interruptible;
}

ItemSet_t SupportedItems(const ioa::Protocols_t& protocols)
{
    ItemSet_t items;
    if (Offers(protocols, 900)) items.insert(kItemMaps);
    // A waypoint type this program does not build counts as not supported: the item is named in
    // the message of what the unit cannot take instead of ending the transfer with a failure.
    if (Offers(protocols, 100, {kWaypointTypes})) items.insert(kItemWaypoints);
    if (Offers(protocols, 400, {kWaypointTypes})) items.insert(kItemProximityWaypoints);
    // Routes have two alternatives: A200 needs header and waypoint types, while A201 also needs a
    // link type. Either one is enough, so a unit whose A201 check fails can still qualify through
    // A200.
    if (Offers(protocols, 200, {kRouteHeaderTypes, kWaypointTypes}) ||
        Offers(protocols, 201, {kRouteHeaderTypes, kWaypointTypes, kRouteLinkTypes}))
        items.insert(kItemRoutes);
    if (Offers(protocols, 300, {kTrackPointTypes}) || Offers(protocols, 301, {kTrackHeaderTypes, kTrackPointTypes}) ||
        Offers(protocols, 302, {kTrackHeaderTypes, kTrackPointTypes}))
        items.insert(kItemTracks);
    return items;
}

GpsXferThread_t::GpsXferThread_t(const GpsXferParams_t& params, GpsUi_t& ui, GpsOutcome_t& outcome)
    : params_(params), ui_(ui), outcome_(outcome)
{
}

// Stores the message before showing it, so the outcome already holds the text while the user is
// still reading. The inner block frees the mutex before ui_.tell waits. The Stop_t that follows
// tells RunGpsTransfer that no further message is due.
void GpsXferThread_t::StopWith(const std::string& text)
{
    {
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        outcome_.message = text;
    }
    ui_.tell(text);
    throw Stop_t{};
}

void GpsXferThread_t::Note(const std::string& text)
{
    if (ui_.setNote) ui_.setNote(text);
}

std::string GpsXferThread_t::UnsupportedText(const ItemSet_t& unsupported) const
{
    std::string text = app::Text(5733);
    int number = 0;
    // The item's enumerator value is the offset into the text ids, so the enumeration and the
    // texts from 5734 on must stay in step. The printed number is a running count: two unsupported
    // items are numbered 1 and 2 whatever their values.
    for (const TransferItem_t item : unsupported) text += std::to_string(++number) + app::Text(5734 + item);
    return text + app::Text(5739, {"Moravel"});
}

std::string GpsXferThread_t::NothingReceivedText() const
{
    std::vector<std::string> names;
    // Gathers the names in a fixed order, independent of the order in the item set. The number of
    // names then selects the sentence: maps and tracks give two names, so 5762 + 2 - 1 = 5763 is
    // filled with texts 5766 and 5769.
    for (const auto& [item, id] : {std::pair{kItemMaps, 5766u}, {kItemWaypoints, 5767u}, {kItemRoutes, 5768u}, {kItemTracks, 5769u}})
        if (toDo_.count(item)) names.push_back(app::Text(id));
    glo::Assert(!names.empty() && names.size() <= 4, __FILE__, __LINE__);
    return app::Text(static_cast<std::uint32_t>(5762 + names.size() - 1), names);
}

void GpsXferThread_t::Run(const thr::Event_t& terminate, ioa::Progress_t& progress)
{
    glo::Assert(static_cast<bool>(params_.openLink), __FILE__, __LINE__);
    // The link is declared before the channel that is built on it, so when an exception unwinds
    // this method the channel is destroyed first, while its link still exists.
    std::unique_ptr<iol::Link_t> link = params_.openLink(terminate);
    auto channel = std::make_unique<iov::Channel_t>(*link);
    {
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        const auto& descriptions = channel->GetProductData().descriptions;
        outcome_.unitDescription = descriptions.empty() ? std::string() : descriptions.front();
    }
    const ItemSet_t supported = SupportedItems(channel->GetProtocols());
    ItemSet_t unsupported;
    for (const TransferItem_t item : params_.items) (supported.count(item) ? toDo_ : unsupported).insert(item);
    if (params_.direction == 1) unsupported.erase(kItemProximityWaypoints);  // never received
    if (!unsupported.empty()) {
        const std::string text = UnsupportedText(unsupported);
        {
            std::lock_guard<std::mutex> hold(outcome_.mutex);
            outcome_.message = text;
        }
        ui_.tell(text);
    }
    // With nothing left to carry, the transfer ends before any phase is reported, and done stays
    // false.
    if (toDo_.empty()) throw Stop_t{};
    progress.SetPhase(ioa::Phase_t::kStart, 0);
    Transfer(*channel, *link, progress);
    if (params_.turnOffWhenDone) channel->TurnOff();
    // The channel goes before the link it refers to, the same order that unwinding would follow.
    // Both are gone before the done phase is reported.
    channel.reset();
    link.reset();
    progress.SetPhase(ioa::Phase_t::kDone, 0);
    std::lock_guard<std::mutex> hold(outcome_.mutex);
    // Set as the very last step, so done is true only if the transfer, the optional turn-off and
    // the closing of the link all got through without an exception.
    outcome_.done = true;
}

void GpsXferThread_t::Transfer(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress)
{
    if (params_.direction == 0) SendMaps(channel, link, progress);
    else
        Receive(channel, progress);
}

// The serial worker overrides this step to change the line speed around it, which is why the link
// is a parameter here although the plain version ignores it.
void GpsXferThread_t::Upload(iov::Channel_t& channel, iol::Link_t&, ioa::Progress_t& progress, std::uint16_t region,
                             std::istream& image)
{
    ioa::SendRegionFile(channel, region, image, progress);
}

// Asks the unit about its map region, keeps the map limit and memory size for SendImage, and
// returns the region number for the upload. Depending on the reported kind it ends the transfer,
// asks the user or goes on.
std::uint16_t GpsXferThread_t::ReadRegionInfo(iov::Channel_t& channel)
{
    glo::Assert(toDo_.count(kItemMaps) != 0, __FILE__, __LINE__);
    ioa::VmapRgnInfo_t info;
    channel.GetRegionInfo(info);
    maximumMaps_ = info.second;
    mapMemory_ = info.third;
    switch (info.kind) {
    case 1:
    // StopWith never returns, so these cases need no break and cannot run on into the next one.
    case 2: StopWith(app::Text(5743));
    case 3: StopWith(app::Text(5744));
    case 4:
        // Only a send needs the user's consent; a receive goes on without asking. A refusal throws
        // Stop_t directly instead of using StopWith, because the user has just read this text as
        // the question and should not see it twice.
        if (params_.direction == 0 && !ui_.askYesNo(app::Text(5742))) {
            std::lock_guard<std::mutex> hold(outcome_.mutex);
            outcome_.message = app::Text(5742);
            throw Stop_t{};
        }
        break;
    default: break;
    }
    return info.first;
}

void GpsXferThread_t::SendMaps(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress)
{
    ui_.setTitle(app::Text(5781, {outcome_.unitDescription}));
    // The longer time-out covers all items of the send. The guard restores the old value even when
    // an item throws.
    const LinkTimeoutGuard_t guard(link, 15000);
    bool sent = false;
    if (toDo_.count(kItemMaps)) {
        SendImage(channel, link, progress);
        sent = true;
    }
    for (const TransferItem_t item : {kItemWaypoints, kItemRoutes, kItemTracks}) {
        if (!toDo_.count(item)) continue;
        // The pause falls between two items only: with maps and tracks requested it happens once,
        // before the tracks, and with a single item not at all.
        if (sent) channel.Pause();
        sent = true;
        if (item == kItemWaypoints) channel.SendWaypoints(*params_.database, progress);
        else if (item == kItemRoutes)
            channel.SendRoutes(*params_.database, progress);
        else
            channel.SendTracks(*params_.database, progress);
        // Counted after the send call has returned, so an item that failed keeps its count of
        // zero. The counting is done before the lock is taken, which keeps the mutex held just for
        // the assignment.
        const app::UserDataCounts_t held = app::CountUserData(*params_.database);
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        if (item == kItemWaypoints) outcome_.waypointsSent = held.waypoints;
        else if (item == kItemRoutes)
            outcome_.routesSent = held.routes;
        else
            outcome_.tracksSent = held.tracks;
    }
}

void GpsXferThread_t::SendImage(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress)
{
    // Has to come first: it sets maximumMaps_ and mapMemory_, which the checks below read.
    const std::uint16_t region = ReadRegionInfo(channel);
    const std::size_t maps = params_.database->GetMaps().size();
    // The message gets the excess, not the total: 30 maps against a limit of 25 pass 5. A unit
    // that reports no limit skips the check.
    if (maximumMaps_ && maps > *maximumMaps_) StopWith(app::CountText(20509, 5780, maps - *maximumMaps_));
    const ImageSizes_t sizes = EstimateImageSizes(params_.maps);
    const std::uint64_t withIndex = sizes.withIndex, without = sizes.withoutIndex;
    // Keeps the trailing slash: "/tmp/x/map.img" gives "/tmp/x/". For a path without a slash, npos
    // + 1 wraps to 0 and the folder is empty.
    const std::string folder = params_.imagePath.substr(0, params_.imagePath.find_last_of('/') + 1);
    if (params_.freeSpace && params_.freeSpace(folder) < withIndex) StopWith(app::Text(5747, {folder}));
    const auto shortage = [&] { StopWith(FormatSpaceShortage(ClampToUint32(withIndex), *mapMemory_)); };
    // Tests the smaller estimate, without the index, so that only a selection that cannot fit even
    // then is turned away before the long build. The real size is compared once the image exists.
    if (*mapMemory_ < without) shortage();
    progress.SetPhase(ioa::Phase_t::kIndexBuild, 0);
    thr::Progress_t building;
    // The link's abort event is handed to the build, so a cancel can reach it although no data is
    // moving on the link. The callback switches the reported phase from index to image building.
    const MapImage_t built = BuildMapImage(params_.maps, params_.imagePath, link.abortEvent, nullptr, building, 0,
                                           [&] { progress.SetPhase(ioa::Phase_t::kImageBuild, 0); });
    if (built.bytes > *mapMemory_) shortage();  // the image does not fit the unit's memory
    {
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        outcome_.imageBytes = built.bytes;
        outcome_.maps = built.maps;
    }
    std::ifstream image(params_.imagePath, std::ios::binary);
    if (!image) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    Upload(channel, link, progress, region, image);
}

void GpsXferThread_t::Receive(iov::Channel_t& channel, ioa::Progress_t& progress)
{
    ui_.setTitle(app::Text(5782, {outcome_.unitDescription}));
    udb::Database_t& db = *params_.database;
    // The database is emptied before the first item arrives, and nothing here puts the earlier
    // data back if a later step throws.
    EmptyForReceive(db, true);
    bool received = false;
    for (const TransferItem_t item : {kItemMaps, kItemWaypoints, kItemRoutes, kItemTracks}) {
        if (!toDo_.count(item)) continue;
        if (received) channel.Pause();
        received = true;
        if (item == kItemMaps) {
            // The returned region number is not needed for receiving. The call is made for its
            // checks, which end the transfer for kinds 1 to 3.
            ReadRegionInfo(channel);
            channel.ReceiveMapSet(db, params_.imagePath, progress);
        } else if (item == kItemWaypoints) {
            channel.ReceiveWaypoints(db, progress);
        } else if (item == kItemRoutes) {
            channel.ReceiveRoutes(db, progress);
        } else {
            channel.ReceiveTracks(db, progress);
        }
    }
    // Since the database started out empty, any entry now came from the unit. One non-empty list
    // is enough for success, even if other requested items brought nothing.
    if (db.GetMaps().empty() && db.GetRoutes().empty() && db.GetWaypoints().empty() && db.GetTracks().empty())
        StopWith(NothingReceivedText());
}

SerialGpsXferThread_t::SerialGpsXferThread_t(const GpsXferParams_t& params, GpsUi_t& ui, GpsOutcome_t& outcome)
    : GpsXferThread_t(params, ui, outcome), speed_(params.serialSpeed.value_or(9600))
{
}

void SerialGpsXferThread_t::ReportBaudRate(iol::Link_t& link)
{
    // The cast to a reference throws std::bad_cast if the link is not a serial one, so this worker
    // must be paired with an opener that returns a serial link.
    const std::uint32_t rate = dynamic_cast<ios::SerialLink_t&>(link).GetRate();
    {
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        outcome_.rates.push_back(rate);
    }
    Note(app::Text(5740, {std::to_string(rate)}));
}

void SerialGpsXferThread_t::RestoreBaudRate(iol::Link_t& link)
{
    auto& serial = dynamic_cast<ios::SerialLink_t&>(link);
    if (serial.GetRate() != 9600) {
        serial.SetRate(9600);
        ReportBaudRate(link);
    }
    serial.delay(800);
    const std::uint32_t start = serial.tick();
    for (;;) {
        serial.delay(200);
        try {
            serial.Ping(200);
            return;
        } catch (const glo::CommunicationsError_t&) {
            // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF00 to
            // 0x00000100 gives 0x200, which is 512 ms. The limit is tested only after a failed
            // ping, so the last attempt may end a little past 10 seconds. The rethrown error is
            // that of the last ping.
            if (static_cast<std::uint32_t>(serial.tick() - start) > 10000) throw;
        }
    }
}

void SerialGpsXferThread_t::Transfer(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress)
{
    ReportBaudRate(link);
    GpsXferThread_t::Transfer(channel, link, progress);
}

void SerialGpsXferThread_t::Upload(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress,
                                   std::uint16_t region, std::istream& image)
{
    auto& serial = dynamic_cast<ios::SerialLink_t&>(link);
    try {
        // The speed change needs protocol A1 in the unit's list and a target that differs from the
        // current rate. Otherwise the upload simply runs at the present speed.
        if (channel.GetProtocols().Supports({'A', 1}) && serial.GetRate() != static_cast<std::uint32_t>(speed_)) {
            Note(app::Text(5745));
            serial.ChangeBaudRate(static_cast<std::uint32_t>(speed_));
            ReportBaudRate(link);
        }
        GpsXferThread_t::Upload(channel, link, progress, region, image);
    } catch (const Stop_t&) {
        // A stop gets the full restore with pings. The other exceptions below get only the port
        // reset, because after a cancel the link's own waits no longer hold.
        RestoreBaudRate(link);
        throw;
    } catch (...) {
        // Whatever ended the upload, the unit is next spoken to at 9600.
        ForceBackTo9600(serial);
        throw;
    }
    // After a good upload the unit must answer at 9600 again before SendMaps goes on with
    // waypoints, routes or tracks over the same link.
    RestoreBaudRate(link);
}

namespace {

std::string CommunicationText(const iol::Abort_t& abort)
{
    switch (abort.GetCode()) {
    case 1: return app::Text(5788);
    case 2: return app::Text(5789);
    default: return app::Text(5790);
    }
}

void Tell(GpsUi_t& ui, GpsOutcome_t& outcome, const std::string& text)
{
    {
        std::lock_guard<std::mutex> hold(outcome.mutex);
        outcome.message = text;
    }
    ui.tell(text);
}

} // namespace

void RunGpsTransfer(const GpsXferParams_t& params, GpsUi_t& ui, const thr::Event_t& terminate, ioa::Progress_t& progress,
                    GpsOutcome_t& outcome)
{
    try {
        // Serial needs both a port and a speed; a port alone does not select it. The two checks
        // below then demand exactly one kind of connection: no USB path beside a serial one, and a
        // USB path when there is none.
        const bool serial = params.serialPort && params.serialSpeed;
        glo::Assert(!serial || !params.usbPath, __FILE__, __LINE__);
        glo::Assert(serial || params.usbPath.has_value(), __FILE__, __LINE__);
        std::unique_ptr<GpsXferThread_t> worker = serial ? std::make_unique<SerialGpsXferThread_t>(params, ui, outcome)
                                                         : std::make_unique<GpsXferThread_t>(params, ui, outcome);
        // The empty handlers below cover endings that need no message here: a stop has dealt with
        // its text already, and a cancel is the user's own doing. The specific types stand before
        // std::exception because the first matching handler wins.
        worker->Run(terminate, progress);
    } catch (const GpsXferThread_t::Stop_t&) {
    } catch (const dio::ExitThread_t&) {
    } catch (const glo::Terminate_t&) {
    } catch (const iol::Abort_t& abort) {
        Tell(ui, outcome, CommunicationText(abort));
    } catch (const glo::CommunicationsError_t&) {
        Tell(ui, outcome, app::Text(5793));
    } catch (const win::RegError_t&) {
        Tell(ui, outcome, app::Text(5787, {"Moravel"}));
    } catch (const std::exception& e) {
        Tell(ui, outcome, app::FailureText(e));
    } catch (...) {
        Tell(ui, outcome, "Unknown error");
    }
}

} // namespace vdx
