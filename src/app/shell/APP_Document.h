#ifndef APP_DOCUMENT_H
#define APP_DOCUMENT_H
// APP_Document.h - the one document of Tarvik: it owns the user database ("DOZ.udb"), the
// active-route database (the active route and the recorded track log, "ActiveRte.udb") and the
// raw position track (never saved), with undo and redo over the user database. Its files live in
// the data folder; they are read once at start-up and written whole by every save.
//
// Saving is split so that the user-interface thread never waits for the disk: TakeSnapshot
// serialises the databases into memory (user-interface thread), WriteSnapshot writes them (any
// thread), each file replaced whole so that a reader finds the old or the new file complete. The
// autosave copies the user data as a cheap snapshot instead and serialises it on its worker.

#include "jnl/JNL_Journal.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Observer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <time.h>

namespace app {

struct MergeSummary_t;
struct MergeQuestions_t;

// A user-data file that cannot be opened for reading.
class ReadError_t : public glo::FileError_t {
public:
    ReadError_t(const char* sourceFile, unsigned line, const std::string& path);
};

// A user-data file of a newer version than this program writes.
class FutureVersion_t : public glo::FileError_t {
public:
    FutureVersion_t(const char* sourceFile, unsigned line, const std::string& path);
};

// A GPX file's breach of its schema as the validating parser tells it, in the user's words:
// which rule the file breaks (its line when known); the parser's text when no words fit.
std::string GpxFaultInUserWords(const std::string& parserText);

// What the document tells the user; the main frame shows it (tests collect it).
struct DocumentMessage_t {
    enum Kind_t { kInformation, kWarning, kError } kind = kWarning;
    std::string text;
};

// Which file versions Export writes: 1 current, 2 previous (".udb"), 3 oldest (".dvh").
enum class ExportVersion_t { Current = 1, Previous = 2, Oldest = 3 };

class Document_t : public udb::StdObserver_t, public journal::JournalOwner_t {
public:
    static constexpr const char* kUserFile = "DOZ.udb";
    static constexpr const char* kActiveRouteFile = "ActiveRte.udb";
    static constexpr const char* kOldUserFile = "DOZ.dvh";
    static constexpr const char* kOldActiveRouteFile = "ActiveRte.dvh";

    // dataFolder ends with "/". The waypoint name prefix and length come from the waypoint
    // preferences. There is one document at a time; Get finds it.
    Document_t(std::string dataFolder, udb::Name_t waypointPrefix, std::uint32_t waypointNameLength);
    ~Document_t() override;

    static Document_t& Get();
    static bool Exists() noexcept;
    static udb::Database_t& GetDatabase() { return *Get().user_; }
    static udb::Database_t& GetActiveRouteDatabase() { return *Get().activeRoute_; }
    udb::Database_t& GetPvtTrackDatabase() { return *pvtTrack_; }
    const std::string& GetDataFolder() const noexcept { return folder_; }

    // Loads the data folder's files (".udb", else the older ".dvh"). A damaged file or one of a
    // newer version is moved aside under a name with the time (never overwritten by the next
    // save) and the user is told where; loading goes on with the other file. One that is GPX is
    // read, and a copy of it kept aside under such a name, since the saves write user data over it.
    void OnOpenDocument();
    // The same with the routes of the user data (and the waypoints that stand in them only) held
    // back, so that the first map need not wait for them; LoadHeldRoutes reads them. Every save,
    // import and export reads them first, so that nothing of the file is lost or met twice; when
    // they do not fit what the user changed meanwhile, they are merged as an import is.
    void OnOpenDocumentRoutesLater();
    void LoadHeldRoutes();
    bool HoldsRoutes() const noexcept { return !heldUserBytes_.empty(); }
    // Removes what saves killed half-way left (their temporaries beside the two files), when
    // last changed before olderThan; OnOpenDocument does it with the program's start. The count.
    std::size_t RemoveStaleTemporaries(const timespec& olderThan) const;

    struct Snapshot_t {
        std::string folder;
        std::string userBytes, activeRouteBytes;
        // The names written in the folder; others than the usual ones when the usual file is
        // there but could not be read (it is then never written over, nor its older form removed).
        std::string userName = kUserFile, activeRouteName = kActiveRouteFile;
    };
    // The bytes of both files as they stand now (user-interface thread).
    Snapshot_t TakeSnapshot() const;
    // Writes both files and removes the older ".dvh" files; throws pal::SystemError_t (the
    // user data file failed: nothing else touched) - any thread. A file that is a link of the
    // user's own is replaced where it points, so that the link still holds the data.
    // Temporaries of saves that were killed are removed by the next OnOpenDocument.
    static void WriteSnapshot(const Snapshot_t& snapshot);
    // A whole save now: snapshot and write. False after telling the user when it failed.
    bool Save();
    // The framework's save: the raw position track joins the user data first.
    bool DoSave();
    // Saves the user data, the track log of the active-route file among them, to a file the user
    // chose when the data folder cannot take them. False after telling the user.
    bool SaveUserDataTo(const std::string& path);
    // Where the saves go (the data folder's files, or others when those could not be read).
    std::string UserFilePath() const { return folder_ + userName_; }
    std::string ActiveRouteFilePath() const { return folder_ + activeRouteName_; }
    // Saves on a worker: the small active-route file is serialised now, the user data copied now
    // as a snapshot (its tracks share their points with the live ones) and serialised on the
    // worker, which writes both; the user data may change meanwhile. done (when given) is called
    // on the user-interface thread with the result. A save still running is waited for first,
    // so two writers never meet.
    void SaveInBackground(std::function<void(bool)> done = {});
    // Waits for a background save to end.
    void WaitForBackgroundSave();
    bool IsModified() const noexcept { return modified_; }
    void SetModifiedFlag(bool modified = true) noexcept { modified_ = modified; }

    // Reads a file of any supported kind (GPX, LOC, user data with header or header-less) into
    // the database. Throws ReadError_t, FutureVersion_t and the user-data stream errors; GPX and
    // LOC errors are told to the user and give false.
    bool ReadFile(const std::string& path, udb::Database_t& database);
    bool ImportGpxFile(const std::string& path, udb::Database_t& database);
    bool ImportLocFile(const std::string& path, udb::Database_t& database);
    // Merges the file into the user data as one change (one undo step). With questions, each
    // waypoint, route and track the file and the user data hold with other contents is offered
    // to the user (replace, keep, or either for all the rest), and the routes through a clashing
    // waypoint are calculated again; without, such waypoints of the file get new names. The
    // waypoints the merge renames are told to the user. Every failure is told and leaves the user
    // data as it was. True when merged; summary (when given) counts what the file added, what of
    // it the user data held already, and what the answers replaced and kept.
    bool ImportFile(const std::string& path, MergeSummary_t* summary = nullptr, const MergeQuestions_t* questions = nullptr);
    // Writes the user data in that version; the extension of the version is added to a name
    // without one. Returns the path written, empty after telling a failure.
    std::string Export(std::string path, ExportVersion_t version);

    // Moves every recorded track of the active-route database (the track log), and of the raw
    // position track, into the user data as saved tracks.
    void GetTrackLog();
    void StorePvtTrack();
    // The same as the vessel ends a log by itself (a lost fix, a jump, recording off, a new
    // session): a log that never went a metre (a vessel standing still) is dropped, not kept.
    void ArchiveTrackLog();
    void ArchivePvtTrack();
    // Logs shorter than this are dropped on archiving.
    static constexpr double kShortestKeptLogMetres = 1.0;
    // Fills target with what the active-route file holds: every track of the track log and,
    // while navigating, the remaining route with its waypoints.
    void BuildActiveRouteFile(const udb::Database_t& activeRoute, udb::Database_t& target) const;

    void OnEditUndo();
    void OnEditRedo();
    bool CanUndo() const noexcept { return !undo_.IsEmpty(); }
    bool CanRedo() const noexcept { return !redo_.IsEmpty(); }
    // Ends an edit cut short (a cancelled route calculation, a merge that stopped): the changes of
    // its unfinished transaction are undone and leave no undo step; the steps before it stay.
    void CommitChange();
    void DeleteContents();

    // Waypoints of the active route already passed while guiding.
    std::set<udb::WaypointId_t>& PassedVias() noexcept { return passedVias_; }

    // What the user is to be told; shown by the main frame (collected when none is set).
    std::function<void(const DocumentMessage_t&)> notify;
    // Shows the waypoints a merge stored under new names (unset: they are told as a message).
    std::function<void(const udb::WaypointIdConversions_t&)> reportConversions;
    // The views' update (hint 0: user data changed, 1: the list of maps may have changed too).
    std::function<void(int hint)> updateViews;
    // Whether the active route is saved (the "Navigating" setting).
    std::function<bool()> navigating = [] { return false; };
    // Runs a call on the user-interface thread (a background save's report); at once when unset.
    std::function<void(std::function<void()>)> postToUi;
    std::vector<DocumentMessage_t> collected;
    // Tests: a file this refuses reads as a file the user may not read (as root every file reads).
    std::function<bool(const std::string& path)> refuseRead;

    // journal::JournalOwner_t, udb::Observer_t
    void JournalChanged(journal::Journal_t& journal) override;
    void ChangeStarting() override;
    void TransactionComplete(const std::uint32_t& changeFlags) override;

    // The path under which a damaged or newer file was put aside (tests).
    static std::string AsideName(const std::string& path, const std::string& why);

private:
    void Tell(DocumentMessage_t::Kind_t kind, const std::string& text);
    // Loads one of the two files into database; returns whether something was read. saveName
    // becomes another name when the file is there but cannot be read or moved aside.
    bool LoadOne(const std::string& name, const std::string& oldName, udb::Database_t& database, std::uint32_t damagedString,
                 std::string& saveName);
    std::string MoveAside(const std::string& path, const std::string& why);
    // A file of the data folder read as GPX: a copy of it is kept beside it, since the saves
    // write user data over it; without a copy the saves go elsewhere.
    void KeepXmlOriginal(const std::string& path, const std::string& name, std::string& saveName);
    // A name beside name in the data folder for the saves, taken by no file yet.
    std::string SaveNameBeside(const std::string& name) const;
    // The file at path stays as it is; saves of its kind go to a new name beside it.
    void KeepAndSaveElsewhere(const std::string& path, const std::string& name, const std::string& told, std::string& saveName);
    void MoveTracksInto(udb::Database_t& from, const std::string& name);
    std::unique_ptr<udb::Database_t> NewDatabase() const;
    // A user-data stream read with its faults as the document names them (path: the file's).
    udb::WaypointIdConversions_t ReadStream(const std::string& path, const std::string& bytes, udb::Database_t& database,
                                            udb::StreamPart_t part, const udb::WaypointIdConversions_t& earlier = {},
                                            bool* leftOut = nullptr);

    std::string folder_;
    udb::Name_t prefix_;
    std::uint32_t nameLength_;
    std::unique_ptr<udb::Database_t> user_, activeRoute_, pvtTrack_;
    journal::Journal_t undo_{this}, redo_{this};
    std::set<udb::WaypointId_t> passedVias_;
    bool modified_ = false;
    // Whether the last file ReadFile read was XML (GPX or LOC).
    bool lastReadXml_ = false;
    std::string userName_ = kUserFile, activeRouteName_ = kActiveRouteFile;
    // The user file's bytes while its routes are held back, its path, and the conversions of the
    // rest's read (file's keys to the user data's) that the routes follow.
    bool holdRoutes_ = false;
    std::string heldUserBytes_, heldUserPath_;
    udb::WaypointIdConversions_t heldConversions_;
    // While a file of the data folder loads, what it tells is gathered here (one message in the end).
    std::vector<DocumentMessage_t>* held_ = nullptr;
    struct Worker_t;
    std::unique_ptr<Worker_t> worker_;
};

} // namespace app

#endif
