/*
 * Carries out one transfer with a connected Pocket PC and records how it ended. RunPpcTransfer
 * connects, lets a Run_t send or receive the requested kinds, and maps each exception to a message
 * in the outcome. Inside the run, failures and cancels leave by exception, while records that the
 * handheld refuses are only counted. The counts are written under the outcome's mutex as the work
 * goes on, and the done flag comes last.
 */
#include "VDX_PpcXferThread.h"

#include "APP_Text.h"
#include "VDX_ReceivedData.h"
#include "VDX_MapBuilder.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"
#include "bin/BIN_Stream.h"
#include "transfertool/iov/IOV_Channel.h"
#include "udb/UDB_Exceptions.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_WaypointPreferences.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vdx {

namespace {

// Bytes per write to the handheld; a cancel is looked for before each block, so this also bounds
// how much is still written after one.
constexpr std::size_t kWriteBlock = 5120;
// Track points per call, in both directions.
constexpr std::uint32_t kPointChunk = 500;

// A run that ends with a message to the user.
struct Stop_t {
    std::string message;
};

// Good for one run: it keeps references to the request, progress, callbacks and outcome, which
// must all outlive it. Run sets device_ before any other method uses it.
class Run_t {
public:
    Run_t(const PpcRequest_t& request, ioa::Progress_t& progress, const std::function<bool()>& cancelled,
          const PpcFreeSpace_t& freeSpace, PpcOutcome_t& outcome)
        : r_(request), progress_(progress), cancelled_(cancelled), freeSpace_(freeSpace), outcome_(outcome)
    {
    }

    void Run(ppc::Device_t& device)
    {
        device_ = &device;
        if (r_.direction == 1) Receive();
        else
            Send();
    }

private:
    void CancelCheck()
    {
        if (!cancelled_()) return;
        // The device is told to drop an open stream before the exception leaves, since the code
        // that was writing gets no further turn.
        device_->AbandonStream();
        throw glo::Terminate_t(__FILE__, __LINE__);
    }

    void Send()
    {
        // The image goes first, so one that does not fit ends the run before any waypoint or track
        // has been sent.
        if (r_.kinds.count(0)) SendImage();
        if (r_.kinds.count(1)) SendWaypoints();
        if (r_.kinds.count(4)) SendTracks();
    }

    void SendImage()
    {
        // The caller must have chosen a location whenever maps are among the kinds; the same holds
        // for receiving the map list.
        glo::Assert(r_.location.has_value(), __FILE__, __LINE__);
        const ImageSizes_t sizes = EstimateImageSizes(r_.maps);
        const std::uint64_t needed = sizes.withIndex, minimum = sizes.withoutIndex;
        // Keeps the final slash, as in "/tmp/x" to "/tmp/". Without a slash, npos + 1 wraps to 0
        // and the folder is empty.
        const std::string drive = r_.imagePath.substr(0, r_.imagePath.find_last_of('/') + 1);
        if (freeSpace_(drive) < needed) throw Stop_t{app::Text(5747, {drive})};
        const std::uint64_t room = r_.location->Room();
        const auto shortage = [&] { return Stop_t{FormatSpaceShortage(ClampToUint32(needed), ClampToUint32(room))}; };
        // Only the smaller estimate, without the index, rules a location out before the build.
        // With estimates of 100 and 80 and room for 90 the build goes ahead, and the real size
        // decides afterwards.
        if (room < minimum) throw shortage();
        progress_.SetPhase(ioa::Phase_t::kIndexBuild, 0);
        const thr::Event_t never(true, false);  // a cancel takes effect after the build
        // Takes the build's own progress and is not shown; the dialog sees only the two phase
        // changes.
        thr::Progress_t building;
        const MapImage_t built = BuildMapImage(r_.maps, r_.imagePath, never, nullptr, building, 0,
                                               [&] { progress_.SetPhase(ioa::Phase_t::kImageBuild, 0); });
        if (built.bytes > room) throw shortage();  // the image does not fit the location
        std::ifstream in(r_.imagePath, std::ios::binary);
        if (!in) throw glo::FileError_t(__FILE__, __LINE__, r_.imagePath);
        const auto size = static_cast<std::uint32_t>(built.bytes);
        progress_.SetPhase(ioa::Phase_t::kMapStep, size);
        // The size is announced up front, so the loop must deliver exactly that many bytes.
        device_->OpenLocationForWrite(*r_.location, size);
        std::vector<char> block(kWriteBlock);
        for (std::uint32_t remaining = size; remaining > 0;) {
            CancelCheck();
            // The last block is the remainder: 12000 bytes go out as 5120, 5120 and 1760.
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kWriteBlock, remaining));
            // A file shorter than the announced size fails here rather than sending stale buffer
            // contents.
            if (!in.read(block.data(), n)) throw glo::FileError_t(__FILE__, __LINE__, r_.imagePath);
            device_->Write(reinterpret_cast<const std::uint8_t*>(block.data()), n);
            remaining -= n;
            progress_.Add(n);
        }
        // Set only after the last block, so a map count in the outcome means the whole image was
        // written.
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        outcome_.imageBytes = size;
        outcome_.maps = built.maps;
    }

    static std::vector<std::string> CategoryNames()
    {
        std::vector<std::string> names;
        for (auto* value : udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames()) {
            glo::Assert(value != nullptr, __FILE__, __LINE__);
            names.push_back(value->Get());
        }
        return names;
    }

    void SendWaypoints()
    {
        const udb::WaypointTable_t& waypoints = r_.database->GetWaypoints();
        // Only the user's own waypoints are sent. They are counted beforehand for the progress
        // total and for the number refused.
        const auto own = static_cast<std::uint32_t>(std::count_if(waypoints.begin(), waypoints.end(), [](const auto& w) {
            return w.first.type == udb::WaypointId_t::kUser;
        }));
        if (own > 0) {
            progress_.SetPhase(ioa::Phase_t::kWaypoints, own);
            for (const auto& [key, waypoint] : waypoints) {
                CancelCheck();
                if (key.type != udb::WaypointId_t::kUser) continue;
                progress_.Step();
                std::unique_ptr<ppc::PeltoWaypoint_t> record = device_->NewWaypoint();
                glo::Assert(record != nullptr, __FILE__, __LINE__);
                record->FromUdb(key, waypoint);
                // Held over the call as well, since both branches change the counts.
                std::lock_guard<std::mutex> hold(outcome_.mutex);
                if (!device_->PutWaypoint(*record)) {
                    // The handheld takes no more: this one and the rest of the user's stay behind.
                    outcome_.refused += own - outcome_.waypointsSent;
                    break;
                }
                ++outcome_.waypointsSent;
            }
        }
        // The category names follow even if there were no own waypoints or the handheld stopped
        // taking them.
        progress_.SetPhase(ioa::Phase_t::kCategories, 1);
        CancelCheck();
        device_->PutWaypointCategories(CategoryNames());
        progress_.Step();
    }

    void SendTracks()
    {
        std::uint64_t total = 0;
        // Summed in 64 bits, because the progress total has only 32.
        for (const auto& [key, track] : r_.database->GetTracks()) total += track.PointCount();
        if (total == 0) return;
        progress_.SetPhase(ioa::Phase_t::kTracks, ClampToUint32(total));
        for (const auto& [key, track] : r_.database->GetTracks()) {
            CancelCheck();
            ppc::TrackRecord_t header{};
            iov::TrackHeaderToHandheld(key, track, header);
            std::uint32_t handle = 0;
            // Handle 255 counts as a refusal even when the call reports success. The next track is
            // still tried.
            if (!device_->PutTrack(header, handle) || handle == 255) {
                Refused();
                continue;
            }
            const std::vector<udb::Trackpoint_t> points = track.Points();
            for (std::size_t first = 0; first < points.size(); first += kPointChunk) {
                // A track of 1200 points goes out as 500, 500 and 200.
                const std::size_t n = std::min<std::size_t>(kPointChunk, points.size() - first);
                std::vector<ppc::TrackPointRecord_t> chunk(n);
                for (std::size_t i = 0; i < n; ++i) {
                    CancelCheck();
                    // The flag is true for the very first point of the track only, not for the
                    // first of each chunk.
                    iov::TrackPointToHandheld(points[first + i], first + i == 0, chunk[i]);
                }
                if (!device_->PutTrackPoints(handle, chunk)) Refused();
                progress_.Add(static_cast<std::uint32_t>(n));
            }
            // Taken only now because Refused locks the same mutex, which is not recursive; holding
            // it through the loop above would deadlock.
            std::lock_guard<std::mutex> hold(outcome_.mutex);
            ++outcome_.tracksSent;
        }
    }

    // Locks by itself, so it must not be called with the outcome's mutex held.
    void Refused()
    {
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        ++outcome_.refused;
    }

    void Receive()
    {
        udb::Database_t& db = *r_.database;
        // Runs before anything is fetched, so the check for an empty result below sees only what
        // this run brought in.
        EmptyForReceive(db, true);
        if (r_.kinds.count(0)) ReceiveMapList();
        if (r_.kinds.count(1)) ReceiveWaypoints();
        if (r_.kinds.count(4)) ReceiveTracks();
        if (db.GetWaypoints().empty() && db.GetRoutes().empty() && db.GetTracks().empty() && db.GetMaps().empty())
            throw Stop_t{NothingReceived()};
    }

    std::string NothingReceived() const
    {
        std::vector<std::string> names;
        for (const auto& [code, id] : {std::pair{0u, 5766u}, {1u, 5767u}, {3u, 5768u}, {4u, 5769u}})
            if (r_.kinds.count(code)) names.push_back(app::Text(id));
        glo::Assert(!names.empty() && names.size() <= 4, __FILE__, __LINE__);
        // The text is chosen by the number of kinds asked for: waypoints and tracks make two
        // names, hence 5762 + 2 - 1 = 5763.
        return app::Text(static_cast<std::uint32_t>(5762 + names.size() - 1), names);
    }

    void ReceiveMapList()
    {
        glo::Assert(r_.location.has_value(), __FILE__, __LINE__);
        progress_.SetPhase(ioa::Phase_t::kMapStep, 2);
        std::ostringstream set;
        // The list is collected in memory first and parsed only once the device call is over.
        device_->GetMapSet(*r_.location, set);
        progress_.Step();
        const std::string bytes = set.str();
        bin::basic_stringstream in(bytes, std::ios_base::in);
        try {
            r_.database->ReadOldFile(in);
        } catch (const udb::BadStream_t&) {
            // An unreadable list counts as no maps: whatever was read of it is removed, and the
            // other kinds are still received.
            r_.database->EraseAllMaps();
        }
        progress_.Step();
    }

    void ReceiveWaypoints()
    {
        const std::uint32_t count = device_->GetWaypointCount();
        progress_.SetPhase(ioa::Phase_t::kWaypoints, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            CancelCheck();
            const std::unique_ptr<ppc::PeltoWaypoint_t> record = device_->GetWaypoint(i);
            // A record that is missing or cannot be converted is passed over without ending the
            // run.
            if (!record) continue;
            progress_.Step();
            udb::WaypointId_t key;
            udb::Waypoint_t waypoint;
            if (!record->ToUdb(key, waypoint)) continue;
            if (r_.database->GetWaypoints().find(key) == r_.database->GetWaypoints().end())
                r_.database->InsertWaypoint(key, waypoint);  // a later one of the same name is dropped
        }
        progress_.SetPhase(ioa::Phase_t::kCategories, 1);
        CancelCheck();
        auto& settings = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
        // Starts out with the present names, so the device call gets a filled list.
        std::vector<std::string> names = CategoryNames();
        device_->GetWaypointCategories(names);
        // Stops at the shorter list. The names go into the waypoint preferences, not into the
        // received database.
        for (std::size_t i = 0; i < settings.size() && i < names.size(); ++i) settings[i]->Set(names[i]);
        progress_.Step();
    }

    void ReceiveTracks()
    {
        const std::uint32_t count = device_->GetTrackCount();
        std::vector<ppc::TrackRecord_t> headers;
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            CancelCheck();
            // A missing description becomes a blank header, which keeps headers[t] in step with
            // track number t on the device.
            headers.push_back(device_->GetTrackDescription(i).value_or(ppc::TrackRecord_t{}));
            // The point count stands at byte 4 of the header; ReceiveTrack reads it from there
            // too.
            total += ppc::Get32(headers.back().data() + 4);
        }
        progress_.SetPhase(ioa::Phase_t::kTracks, ClampToUint32(total));
        for (std::uint32_t t = 0; t < count; ++t) ReceiveTrack(t, headers[t]);
    }

    // Fetches one track in chunks and may store it as several: a point marked as a new start
    // closes the track built so far. If the 701st of 1200 points carries the mark, 700 points are
    // stored first and the other 500 under an id made unique.
    void ReceiveTrack(std::uint32_t index, const ppc::TrackRecord_t& header)
    {
        const std::uint32_t points = ppc::Get32(header.data() + 4);
        if (points == 0) return;
        CancelCheck();
        udb::TrackId_t key;
        udb::Track_t blank;
        if (!iov::HandheldToTrackHeader(header, key, blank)) return;
        udb::Track_t building = blank;
        const auto store = [&] {
            if (building.PointCount() == 0) return;
            r_.database->InsertTrack(iov::MakeTrackIdUnique(*r_.database, key), building);
            // Back to the header without points, so the next part keeps the same track properties.
            building = blank;
        };
        for (std::uint32_t first = 0; first < points;) {
            CancelCheck();
            const std::uint32_t n = std::min(kPointChunk, points - first);
            std::vector<ppc::TrackPointRecord_t> records(n);
            if (device_->GetTrackPoints(index, first, n, records)) {
                for (const ppc::TrackPointRecord_t& record : records) {
                    CancelCheck();
                    udb::Trackpoint_t point;
                    bool newTrack = false;
                    if (!iov::HandheldToTrackPoint(record, point, newTrack)) continue;
                    // A mark on the very first point has nothing before it to store.
                    if (newTrack && building.PointCount() > 0) store();
                    building.AppendPoint(point);
                }
            }
            // Advances even if the chunk could not be read, so a failing call leaves a gap in the
            // track but cannot loop forever.
            first += n;
            progress_.Add(n);
        }
        // Stores the last part, which no later mark closes.
        store();
    }

    const PpcRequest_t& r_;
    ioa::Progress_t& progress_;
    const std::function<bool()>& cancelled_;
    const PpcFreeSpace_t& freeSpace_;
    PpcOutcome_t& outcome_;
    ppc::Device_t* device_ = nullptr;
};

// The flag and its message change under one lock, so a reader never sees one without the other.
void Finish(PpcOutcome_t& outcome, bool done, std::string message)
{
    std::lock_guard<std::mutex> hold(outcome.mutex);
    outcome.done = done;
    outcome.message = std::move(message);
}

} // namespace

void RunPpcTransfer(const PpcRequest_t& request, ioa::Progress_t& progress, PpcOutcome_t& outcome,
                    const std::function<bool()>& cancelled, const PpcFreeSpace_t& freeSpace)
{
    try {
        const std::unique_ptr<ppc::Device_t> device = ppc::Connect();
        glo::Assert(device != nullptr, __FILE__, __LINE__);
        {
            // Noted right after connecting, so the name is there even if the run fails later.
            std::lock_guard<std::mutex> hold(outcome.mutex);
            outcome.deviceName = device->GetProductData().descriptions.at(0);
        }
        // Nothing requested ends like a cancel: not done and without a message.
        if (request.kinds.empty()) return Finish(outcome, false, {});
        progress.SetPhase(ioa::Phase_t::kStart, 0);
        Run_t(request, progress, cancelled, freeSpace, outcome).Run(*device);
        progress.SetPhase(ioa::Phase_t::kDone, 0);
        Finish(outcome, true, {});
    } catch (const Stop_t& stop) {
        Finish(outcome, false, stop.message);
    } catch (const glo::Terminate_t&) {
        // An empty message marks a cancel, so there is nothing to tell the user.
        Finish(outcome, false, {});
    } catch (const ppc::InitializationError_t& e) {
        Finish(outcome, false, app::Text(8204, {e.DeviceName()}));
    } catch (const ppc::UnknownApiVersion_t& e) {
        Finish(outcome, false, app::Text(8205, {e.DeviceName(), "Moravel"}));
    } catch (const ppc::Error_t& e) {
        Finish(outcome, false, app::Text(8206, {e.DeviceName()}));
    } catch (const std::exception& e) {
        Finish(outcome, false, app::FailureText(e));
    }
}

} // namespace vdx
