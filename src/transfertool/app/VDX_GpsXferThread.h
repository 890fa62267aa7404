#ifndef VDX_GPSXFERTHREAD_H
#define VDX_GPSXFERTHREAD_H
// VDX_GpsXferThread.h - the work of one transfer with a GPS unit on USB or a serial port. In
// the send direction the device map image is built, sized to the unit's map memory and sent as
// a region, followed by the user's waypoints, routes and tracks; in the receive direction the
// unit's map set, waypoints, routes and tracks land in an emptied database. Asked-for items the
// unit cannot take are named to the user and the rest goes on.
//
// The serial variant asks the unit for the configured speed around the region upload and
// always brings the line back to 9600 bits per second afterwards, whichever way the upload
// ended, so that the next exchange with the unit finds it where every exchange starts.
//
// The work touches no window: it talks to the user through the callbacks of GpsUi_t and leaves
// its outcome in GpsOutcome_t.

#include "VDX_IndexBuilder.h"
#include "ioa/IOA_Phase.h"
#include "ios/IOS_SerialLink.h"
#include "transfertool/iov/IOV_Channel.h"
#include "vdx/VDX_Device.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vdx {

// What the work asks of the user's side (each call waits for the user).
struct GpsUi_t {
    std::function<void(const std::string& text)> tell;     // an exclamation box with OK
    std::function<bool(const std::string& text)> askYesNo;  // No is the default answer
    std::function<void(const std::string& text)> setTitle;
    std::function<void(const std::string& text)> setNote;  // the dialog's third line
};

// Sets the port to 9600 without the link's interruptible waits (a cancel has set the event they
// watch); nothing is asked of the unit, which falls back to 9600 by itself when the line is quiet.
void ForceBackTo9600(ios::SerialLink_t& link) noexcept;

// Opens the link to the unit with the owner's terminate event.
using GpsLinkOpener_t = std::function<std::unique_ptr<iol::Link_t>(const thr::Event_t& terminate)>;

struct GpsXferParams_t {
    std::optional<std::string> serialPort;
    std::optional<std::int32_t> serialSpeed;  // the configured speed of a map upload
    std::optional<std::string> usbPath;
    ItemSet_t items;
    udb::Database_t* database = nullptr;  // send: the data; receive: emptied and filled
    int direction = 0;                    // 0 send, 1 receive
    std::string imagePath;                // send: the image is built here; receive: the map set
    bool turnOffWhenDone = false;
    // The maps to send (from the database's map set).
    MapChoice_t maps;
    GpsLinkOpener_t openLink;
    // The free bytes of the file system holding a path (the image's).
    std::function<std::uint64_t(const std::string&)> freeSpace;
};

struct GpsOutcome_t {
    std::mutex mutex;  // guards what follows
    bool done = false;
    std::string message;           // the last thing told to the user
    std::string unitDescription;   // the unit's first product description
    std::uint64_t imageBytes = 0;  // of the image sent
    std::size_t maps = 0;          // in it
    // The user data that went (as the database held it): user waypoints, routes, tracks.
    std::size_t waypointsSent = 0, routesSent = 0, tracksSent = 0;
    std::vector<std::uint32_t> rates;  // every line speed reported, in order (serial)
};

// The items a unit's protocol list can carry (proximity waypoints with A400; routes and tracks
// only with their data types). A list too short for a check leaves that item out.
ItemSet_t SupportedItems(const ioa::Protocols_t& protocols);

class GpsXferThread_t {
public:
    GpsXferThread_t(const GpsXferParams_t& params, GpsUi_t& ui, GpsOutcome_t& outcome);
    virtual ~GpsXferThread_t() = default;
    GpsXferThread_t(const GpsXferThread_t&) = delete;
    GpsXferThread_t& operator=(const GpsXferThread_t&) = delete;

    // The whole transfer; throws what ended it (Stop_t after a message was shown, glo::Terminate_t
    // on a cancel, link and other errors as they came).
    void Run(const thr::Event_t& terminate, ioa::Progress_t& progress);

    // A transfer ended after its message was shown.
    struct Stop_t {};

protected:
    virtual void Transfer(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress);
    virtual void Upload(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress, std::uint16_t region,
                        std::istream& image);
    virtual bool IsSerial() const { return false; }

    [[noreturn]] void StopWith(const std::string& text);
    void Note(const std::string& text);
    const GpsXferParams_t& params_;
    GpsUi_t& ui_;
    GpsOutcome_t& outcome_;

private:
    void SendMaps(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress);
    void SendImage(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress);
    void Receive(iov::Channel_t& channel, ioa::Progress_t& progress);
    std::uint16_t ReadRegionInfo(iov::Channel_t& channel);
    std::string UnsupportedText(const ItemSet_t& unsupported) const;
    std::string NothingReceivedText() const;

    ItemSet_t toDo_;
    std::optional<std::uint32_t> maximumMaps_;
    std::optional<std::uint32_t> mapMemory_;
};

class SerialGpsXferThread_t : public GpsXferThread_t {
public:
    SerialGpsXferThread_t(const GpsXferParams_t& params, GpsUi_t& ui, GpsOutcome_t& outcome);

    // Back at 9600 bits per second, then pings until the unit answers again (10 s at most).
    void RestoreBaudRate(iol::Link_t& link);
    void ReportBaudRate(iol::Link_t& link);

protected:
    void Transfer(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress) override;
    void Upload(iov::Channel_t& channel, iol::Link_t& link, ioa::Progress_t& progress, std::uint16_t region,
                std::istream& image) override;
    bool IsSerial() const override { return true; }

private:
    std::int32_t speed_;
};

// Builds the worker the parameters ask for and runs it to the end: the outcome says whether it
// succeeded; every failure has been told through ui.tell (a cancel tells nothing). Throws nothing.
void RunGpsTransfer(const GpsXferParams_t& params, GpsUi_t& ui, const thr::Event_t& terminate, ioa::Progress_t& progress,
                    GpsOutcome_t& outcome);

} // namespace vdx

#endif
