#ifndef ADM_FILE_H
#define ADM_FILE_H
// ADM_File.h - the card's user-data files "USERDATA.WPT", "USERDATA.PRX", "USERDATA.RTE" and
// "USERDATA.TRK": a file header, one list (its descriptor tables and records) and a footer with
// the byte sum of everything before it. The writers make them from the database; ReadFile merges
// one back, and undoes that file's changes when it fails part way.
#include "ADM_Descriptor.h"

#include "jnl/JNL_Journal.h"
#include "thr/THR_Progress.h"
#include "udb/UDB_Database.h"

namespace adm {

enum FileKind_t : std::uint8_t { kWaypointFile = 0, kProximityFile = 1, kRouteFile = 2, kTrackFile = 3 };

constexpr std::uint32_t kFileVersion = 100;  // 1.00; the reader takes 0 to 199
constexpr std::uint32_t kFileHeaderSize = 15;
constexpr std::uint32_t kFooterSize = 10;

// The file name of a kind on the card.
const char* FileName(FileKind_t kind);

// One receive: the database and the journal that undoes a failed file. Create it before the
// first file and destroy it after the last.
class FileReader_t {
public:
    explicit FileReader_t(udb::Database_t& database) : database_(database), journal_(database) {}
    udb::Database_t& GetDatabase() const noexcept { return database_; }
    journal::UndoJournal_t& GetJournal() noexcept { return journal_; }

private:
    udb::Database_t& database_;
    journal::UndoJournal_t journal_;
};

// Merges one file (open, read from offset 0) into the reader's database: the header, version
// and byte sum are checked before the database is touched; a failure while the list is merged
// undoes this file's changes and passes on.
void ReadFile(FileReader_t& reader, dsk::FileIntf_t& file, thr::Progress_t& progress);

// One send. Each writer writes a complete file from offset 0 of the open file.
class FileWriter_t {
public:
    explicit FileWriter_t(const udb::Database_t& database) : database_(database) {}

    // The user waypoints (key type 0).
    void WriteWaypoints(dsk::FileIntf_t& file, thr::Progress_t& progress) const;
    // Every waypoint with a proximity distance, whatever its type.
    void WriteProximityWaypoints(dsk::FileIntf_t& file, thr::Progress_t& progress) const;
    void WriteRoutes(dsk::FileIntf_t& file, thr::Progress_t& progress) const;
    // A track of more than 65535 points is adm::TooLarge_t, before anything is written.
    void WriteTracks(dsk::FileIntf_t& file, thr::Progress_t& progress) const;
    // True when the database holds a waypoint with a proximity distance (the send then writes
    // "USERDATA.PRX" too).
    bool HasProximityWaypoints() const;

private:
    void WriteWaypointList(dsk::FileIntf_t& file, thr::Progress_t& progress, FileKind_t kind, bool proximity) const;
    const udb::Database_t& database_;
};

// The byte sum of the first length bytes of the file, read back in pieces of 256 bytes.
std::uint32_t ByteSum(dsk::FileIntf_t& file, std::uint32_t length);

} // namespace adm

#endif
