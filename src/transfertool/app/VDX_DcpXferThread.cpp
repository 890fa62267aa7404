/*
 * Carries out one card transfer from start to finish on the calling thread. RunDcpTransfer builds
 * a DcpRun_t, whose Run takes the send or the receive path. A send questions the user about the
 * card's contents, builds, writes and verifies the map image, then opens the card again to add the
 * user's files; a receive empties the database and fills it from the card. Early endings travel as
 * exceptions: Stop_t carries a text for the user, and RunDcpTransfer turns it and the others into
 * the outcome record, which is written under its mutex.
 */
#include "VDX_DcpXferThread.h"
#include "VDX_DcpMedia.h"
#include "VDX_ReceivedData.h"

#include "VDX_MapBuilder.h"
#include "thr/THR_Progress.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_PartitionParams.h"
#include "mpl/MPL_FileMedia.h"
#include "thr/THR_Event.h"
#include "transfertool/adm/ADM_Exceptions.h"
#include "transfertool/adm/ADM_File.h"
#include "transfertool/usb/USB_Exceptions.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>

namespace vdx {

namespace {

constexpr const char* kXferSource = "VDX_DcpXferThread";
const char* const kUserPartition = "USERDATA";

// A run that ends with a message to the user.
struct Stop_t {
    // Empty when the user answered No to a question: the run then ends with neither done nor
    // cancelled set and no text to show.
    std::string message;
};

bool IsUserDataFile(const std::string& name)
{
    for (auto kind : {adm::kWaypointFile, adm::kProximityFile, adm::kRouteFile, adm::kTrackFile})
        if (name == adm::FileName(kind)) return true;
    return false;
}

// The files of a directory (not the directory's own entry, which has no name).
std::vector<std::string> FileNames(dsk::Directory_t& root)
{
    std::vector<std::string> names;
    for (auto entry = root.Begin(); entry != root.End(); ++entry)
        if (!entry->GetName().empty()) names.push_back(entry->GetName());
    return names;
}

bool IsMapFile(const std::string& name)
{
    // The length test keeps a bare ".TRE" out, so cutting off the last four characters leaves a
    // non-empty name. The match is case-sensitive: "A.TRE" passes, "A.tre" does not.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".TRE") == 0;
}

// A partition holding maps: the map-set file every image of the map builder has, or on a card
// written before it, a map's file.
bool HoldsMaps(dsk::Directory_t& root)
{
    // UserPartition and ReceiveUserData use this answer to tell a lone map partition from a lone
    // user-data partition; an empty partition counts as the latter.
    for (const std::string& name : FileNames(root))
        if (name == kMapSetFileName || IsMapFile(name)) return true;
    return false;
}

class DcpRun_t {
public:
    DcpRun_t(const DcpRequest_t& request, usb::Progress_t& progress, DcpOutcome_t& outcome,
             const thr::Event_t& terminate, const DcpUi_t& ui)
        : r_(request), progress_(progress), outcome_(outcome), terminate_(terminate), ui_(ui)
    {
    }

    void Run()
    {
        if (r_.direction == 0) Send();
        else
            Receive();
    }

private:
    // Tells whether a kind was chosen, for a receive as well as a send.
    bool Sends(int kind) const { return r_.kinds.count(kind) != 0; }
    bool SendsUserData() const { return Sends(1) || Sends(3) || Sends(4); }
    std::string Text(std::uint32_t id, const std::vector<std::string>& args = {}) const { return ui_.text(id, args); }

    void Send()
    {
        // CheckCard comes first because it asks before anything is erased and sets capacity_,
        // which SendImage needs. The image precedes the user files because writing it erases the
        // card they go onto.
        CheckCard();
        if (Sends(0)) SendImage();
        if (SendsUserData()) SendUserData();
    }

    // The user files of the card's image that this send removes without writing them again.
    std::vector<std::string> UserFilesLost(dsk::Disk_t& disk) const
    {
        std::vector<std::string> lost;
        for (unsigned i = 0; i < disk.GetPartitionCount() && i < 2; ++i)
            for (const std::string& name : FileNames(disk.GetPartition(i).GetRootDirectory())) {
                // A card holding waypoint and track files, with kinds {1}, yields just the track
                // file: the waypoints are written afresh, while formatting drops the tracks. With
                // kinds {0} every user file found is listed.
                const bool rewritten = (name == adm::FileName(adm::kWaypointFile) && Sends(1)) ||
                                       (name == adm::FileName(adm::kProximityFile) && Sends(1)) ||
                                       (name == adm::FileName(adm::kRouteFile) && Sends(3)) ||
                                       (name == adm::FileName(adm::kTrackFile) && Sends(4));
                if (IsUserDataFile(name) && !rewritten) lost.push_back(name);
            }
        return lost;
    }

    void CheckCard()
    {
        DcpMedia_t media(r_.devicePath, terminate_, true);
        // Read before the disk is opened, so that SendImage has the capacity even when Disk_t
        // finds no image and throws.
        capacity_ = media.GetSize();
        try {
            dsk::Disk_t disk(media, 8);
            if (disk.IsImageFlagClear() && (!ui_.ask(Text(20220)) || !ui_.ask(Text(5741))))
                throw Stop_t{};
            // Formatting the user-data partition, or a new image, takes the user's files along.
            const std::vector<std::string> lost = UserFilesLost(disk);
            if ((Sends(0) || SendsUserData()) && !lost.empty() && !ui_.ask(Text(5756)))
                throw Stop_t{};
        } catch (const dsk::BadStream_t&) {
            // No image on the card: nothing to lose.
        }
    }

    void SendImage()
    {
        const ImageSizes_t sizes = EstimateImageSizes(r_.maps);
        const std::string folder = r_.imagePath.substr(0, r_.imagePath.find_last_of('/') + 1);
        if (ui_.freeSpace(folder) < sizes.withIndex) throw Stop_t{Text(5747, {folder})};
        const auto shortage = [&] { return Stop_t{FormatSpaceShortage(sizes.withoutIndex, capacity_)}; };
        if (sizes.withoutIndex > capacity_) throw shortage();
        progress_.SetPhase(usb::Phase_t::kIndexBuild, 0);
        // Local to this call: the build's own count does not reach progress_, which is told just
        // the change of phase through the callback.
        thr::Progress_t building;
        std::uint64_t size = 0;
        try {
            // The image takes the card's geometry; its partition is as large as its files.
            size = BuildMapImage(r_.maps, r_.imagePath, terminate_, nullptr, building, capacity_,
                                 [&] { progress_.SetPhase(usb::Phase_t::kImageBuild, 0); })
                       .bytes;
        } catch (const glo::OutOfRange_t&) {
            throw Stop_t{Text(5747, {Text(8404)})};
        } catch (const dsk::DiskFull_t&) {
            throw shortage();
        }
        WriteImage(static_cast<std::uint32_t>(size));
        // Filled in after WriteImage has returned, so these numbers stand for an image that passed
        // verification. Locking this late leaves the mutex free during the long build and write.
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        outcome_.imageBytes = size;
        outcome_.maps = r_.maps.maps.size();
    }

    void WriteImage(std::uint32_t size)
    {
        std::ifstream in(r_.imagePath, std::ios::binary);
        glo::Assert(static_cast<bool>(in), kXferSource, __LINE__);
        // Bytes 512 to 1023 of the card hold its bad-block table, never image bytes.
        char sector[512] = {};
        in.seekg(512);
        // An image shorter than 1024 bytes leaves the rest of the zeroed buffer untouched, so the
        // missing bytes pass as zero.
        in.read(sector, sizeof sector);
        for (char byte : sector) glo::Assert(byte == 0, kXferSource, __LINE__);
        // A short read leaves the stream in a failed state, in which seekg does nothing, so clear
        // has to come before the rewind. The pair is repeated before verifying because WriteImage
        // reads from the same stream.
        in.clear();
        in.seekg(0);
        usb::DataCard_t card(terminate_, r_.devicePath, true, usb::CardAccess_t::kWrite);
        card.EraseAll(progress_);
        card.WriteImage(in, size, progress_);
        in.clear();
        in.seekg(0);
        if (!card.VerifyImage(in, size, progress_)) throw Stop_t{Text(5755)};
    }

    // Picks by count: of two partitions the second; a lone one if it holds no maps; otherwise a
    // new partition over the free sectors. The reference belongs to disk, which must outlive its
    // use.
    dsk::Partition_t& UserPartition(dsk::Disk_t& disk)
    {
        const unsigned count = disk.GetPartitionCount();
        glo::Assert(count <= 2, kXferSource, __LINE__);
        if (count == 2) return disk.GetPartition(1);
        if (count == 1 && !HoldsMaps(disk.GetPartition(0).GetRootDirectory())) return disk.GetPartition(0);
        // With no free sectors there is nothing to build a partition from, so blocks are released
        // first; the size below is read afterwards and takes in whatever that freed.
        if (count == 1 && disk.GetFreeSectors() == 0) disk.ReleaseFreeBlocks();
        return disk.CreatePartition(kUserPartition, dsk::PartitionSize_t::FromSectors(disk.GetFreeSectors()));
    }

    template <class Write>
    void WriteAdmFile(dsk::Directory_t& root, adm::FileKind_t kind, usb::Phase_t phase, Write write)
    {
        progress_.SetPhase(phase, 0);
        dsk::File_t file(adm::FileName(kind), root, dsk::File_t::kWrite);
        write(file);
        file.Close();
    }

    void SendUserData()
    {
        DcpMedia_t media(r_.devicePath, terminate_, false);
        std::unique_ptr<dsk::Disk_t> disk;
        try {
            disk = std::make_unique<dsk::Disk_t>(media, 32);
        } catch (const dsk::BadStream_t&) {
            dsk::Geometry_t geometry;
            try {
                geometry = dsk::GeometryForSize(media.GetSize());
            } catch (const glo::OutOfRange_t&) {
                throw Stop_t{Text(5747, {Text(8404)})};
            }
            disk = std::make_unique<dsk::Disk_t>(media, 32, geometry);
        }
        try {
            dsk::Partition_t& partition = UserPartition(*disk);
            // Formatting drops whatever the partition held, which is why CheckCard has already
            // asked about files that are not rewritten.
            partition.FormatDefault();
            dsk::Directory_t& root = partition.GetRootDirectory();
            const adm::FileWriter_t writer(*r_.database);
            if (Sends(1)) {
                WriteAdmFile(root, adm::kWaypointFile, usb::Phase_t::kWaypoints,
                             [&](dsk::File_t& f) { writer.WriteWaypoints(f, progress_); });
                if (writer.HasProximityWaypoints())
                    WriteAdmFile(root, adm::kProximityFile, usb::Phase_t::kProximityWaypoints,
                                 [&](dsk::File_t& f) { writer.WriteProximityWaypoints(f, progress_); });
            }
            if (Sends(3))
                WriteAdmFile(root, adm::kRouteFile, usb::Phase_t::kRoutes, [&](dsk::File_t& f) { writer.WriteRoutes(f, progress_); });
            if (Sends(4))
                WriteAdmFile(root, adm::kTrackFile, usb::Phase_t::kTracks, [&](dsk::File_t& f) { writer.WriteTracks(f, progress_); });
            // Closed inside the try, so a disk that turns out full while closing is reported in
            // the same way as one that fills while a file is written.
            disk->Close();
        } catch (const dsk::DiskFull_t&) {
            throw Stop_t{Text(5776)};
        }
        // The disk works on the medium, so it goes first; Flush then covers anything written on
        // its way out.
        disk.reset();
        media.Flush();
    }

    void EmptyDatabase()
    {
        udb::Database_t& db = *r_.database;
        EmptyForReceive(db, false);
        db.EraseActiveRoute();
    }

    void Receive()
    {
        // Done before reading, because CheckSomethingCame takes anything found in the database as
        // received. A receive that fails later does not undo it.
        EmptyDatabase();
        DcpMedia_t media(r_.devicePath, terminate_, true);
        try {
            dsk::Disk_t disk(media, 8);
            if (Sends(0)) ReceiveMaps(disk);
            if (SendsUserData()) ReceiveUserData(disk);
        } catch (const dsk::BadStream_t&) {
            throw Stop_t{Text(5761)};
        }
        CheckSomethingCame();
    }

    void ReceiveMaps(dsk::Disk_t& disk)
    {
        // The map list of the card's image; a card written before the map-set file lists its maps'
        // files.
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        std::vector<std::string> maps;
        MapSetFile_t list;
        if (ReadMapSetFile(root, list)) {
            maps = ReceiveMapList(list, *r_.database);
        } else {
            // "12345678.TRE" is listed as "12345678". This way yields names alone and puts nothing
            // into the database.
            for (const std::string& name : FileNames(root))
                if (IsMapFile(name)) maps.push_back(name.substr(0, name.size() - 4));
        }
        std::lock_guard<std::mutex> hold(outcome_.mutex);
        outcome_.mapFiles = maps;
    }

    void ReceiveUserData(dsk::Disk_t& disk)
    {
        const unsigned count = disk.GetPartitionCount();
        dsk::Partition_t* partition = nullptr;
        // Has to match the choice in UserPartition, or a receive would miss what a send wrote: the
        // second of two, or a lone one without maps.
        if (count == 2) partition = &disk.GetPartition(1);
        if (count == 1 && !HoldsMaps(disk.GetPartition(0).GetRootDirectory())) partition = &disk.GetPartition(0);
        // A card with maps alone is no error here; CheckSomethingCame decides later whether the
        // run got anything.
        if (partition == nullptr) return;
        dsk::Directory_t& root = partition->GetRootDirectory();
        adm::FileReader_t reader(*r_.database);
        if (Sends(1)) {
            ReadAdmFile(adm::kProximityFile, root, reader, usb::Phase_t::kProximityWaypoints, 5772);
            ReadAdmFile(adm::kWaypointFile, root, reader, usb::Phase_t::kWaypoints, 5767);
        }
        if (Sends(3)) ReadAdmFile(adm::kRouteFile, root, reader, usb::Phase_t::kRoutes, 5768);
        if (Sends(4)) ReadAdmFile(adm::kTrackFile, root, reader, usb::Phase_t::kTracks, 5769);
    }

    void ReadAdmFile(adm::FileKind_t kind, dsk::Directory_t& root, adm::FileReader_t& reader, usb::Phase_t phase,
                     std::uint32_t kindName)
    {
        progress_.SetPhase(phase, 0);
        if (root.Find(adm::FileName(kind)) == nullptr) return;
        try {
            dsk::File_t file(adm::FileName(kind), root, dsk::File_t::kRead);
            adm::ReadFile(reader, file, progress_);
        } catch (const adm::VersionMismatch_t&) {
            // Ends the whole run, unlike the two failures below, which are told to the user before
            // the run goes on to the next kind.
            throw Stop_t{Text(5773, {"Moravel"})};
        } catch (const dsk::BadFilePosition_t&) {
            ui_.tell(Text(5771, {Text(kindName)}));
        } catch (const adm::InvalidFileFormat_t&) {
            ui_.tell(Text(5771, {Text(kindName)}));
        }
    }

    void CheckSomethingCame()
    {
        const udb::Database_t& db = *r_.database;
        const bool maps = !outcome_.mapFiles.empty();
        if (maps || !db.GetWaypoints().empty() || !db.GetRoutes().empty() || !db.GetTracks().empty()) return;
        std::vector<std::string> names;
        for (auto [kind, id] : {std::pair{0, 5766u}, std::pair{1, 5767u}, std::pair{3, 5768u}, std::pair{4, 5769u}})
            if (Sends(kind)) names.push_back(Text(id));
        glo::Assert(!names.empty(), kXferSource, __LINE__);
        // The message id depends on how many kinds were asked for: one gives 5762, four give 5765.
        // Kinds {1, 3} give 5763, filled with the texts 5767 and 5768.
        throw Stop_t{Text(static_cast<std::uint32_t>(5761 + names.size()), names)};
    }

    const DcpRequest_t& r_;
    usb::Progress_t& progress_;
    DcpOutcome_t& outcome_;
    const thr::Event_t& terminate_;
    const DcpUi_t& ui_;
    std::uint32_t capacity_ = 0;
};

} // namespace

void RunDcpTransfer(const DcpRequest_t& request, usb::Progress_t& progress, DcpOutcome_t& outcome,
                    const thr::Event_t& terminate, const DcpUi_t& ui)
{
    std::string message;
    bool cancelled = false;
    try {
        DcpRun_t(request, progress, outcome, terminate, ui).Run();
        progress.SetPhase(usb::Phase_t::kDone, 0);
        // Setting done is the last step and happens under the lock, so a reader who sees it set
        // under the mutex finds the other fields complete.
        std::lock_guard<std::mutex> hold(outcome.mutex);
        outcome.done = true;
        return;
    } catch (const Stop_t& stop) {
        message = stop.message;
    } catch (const glo::Terminate_t&) {
        cancelled = true;
    } catch (const usb::EzUsbDeviceError_t& e) {
        // Aborted from outside this program (the programmer or its driver): told, not taken for
        // the user's cancel.
        cancelled = terminate.Wait(0);
        message = e.GetCode() == ECANCELED ? ui.text(20179, {}) : std::string(e.what());
    } catch (const std::exception& e) {
        message = e.what();
    }
    // Reached by the failing ways alone, since success has returned above. A cancel drops any
    // message gathered in the handlers.
    std::lock_guard<std::mutex> hold(outcome.mutex);
    outcome.cancelled = cancelled;
    outcome.message = cancelled ? std::string() : message;
}

std::string FormatTimeRemaining(std::uint32_t elapsedMs, std::uint32_t percent)
{
    const double e = elapsedMs;
    // If percent of the work took e, the whole takes e / (percent / 100), and the rest is that
    // minus e. 1500000 ms for 25 per cent gives 6000000 - 1500000 = 4500000 ms. At 0 per cent
    // there is nothing to project from, so the result is 0.
    const auto r = static_cast<std::uint32_t>(percent ? e / (percent * 0.01) - e : 0.0);
    // The seconds are those past the full hours: 4500000 ms gives 1 hour and 900 seconds, printed
    // as 1:15:00.
    const std::uint32_t hours = r / 3600000, seconds = r / 1000 % 3600;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", hours, seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

} // namespace vdx
