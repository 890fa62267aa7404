// APP_Document.cpp - the document's databases, their files, import, export, undo and redo.

#include "app/shell/APP_Document.h"

#include "app/shell/APP_MergeDatabase.h"
#include "app/shell/APP_Text.h"

#include "glo/GLO_Exception.h"
#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "loc/LOC_Document.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_FileReplace.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <regex>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

Document_t* g_documentInstance = nullptr;

std::string DocumentText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return Text(id, args);
}

bool DocumentFilePresent(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a whole file (a bounded size), or throws ReadError_t.
std::string DocumentReadBytes(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw ReadError_t(__FILE__, __LINE__, path);
    struct Closer_t {
        int fd;
        ~Closer_t() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > udb::kMaxDatabaseFileBytes)
        throw ReadError_t(__FILE__, __LINE__, path);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ReadError_t(__FILE__, __LINE__, path);
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// An XML document starts, after an optional byte-order mark and white space, with "<". A
// user-data stream starts with its binary header (or, header-less, a record count).
bool DocumentLooksLikeXml(const std::string& bytes)
{
    std::size_t i = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return i + 1 < bytes.size() && bytes[i] == '<' && (bytes[i + 1] == '?' || bytes[i + 1] == '!' || std::isalpha(static_cast<unsigned char>(bytes[i + 1])));
}

std::string DocumentLowerExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace

ReadError_t::ReadError_t(const char* sourceFile, unsigned line, const std::string& path) : glo::FileError_t(sourceFile, line, path) {}
FutureVersion_t::FutureVersion_t(const char* sourceFile, unsigned line, const std::string& path) : glo::FileError_t(sourceFile, line, path) {}

// The one background writer: a save waits for the previous one.
struct Document_t::Worker_t {
    std::mutex mutex;
    std::condition_variable idle;
    bool busy = false;
    std::thread thread;
};

Document_t::Document_t(std::string dataFolder, udb::Name_t waypointPrefix, std::uint32_t waypointNameLength)
    : folder_(std::move(dataFolder)), prefix_(std::move(waypointPrefix)), nameLength_(waypointNameLength),
      user_(NewDatabase()), activeRoute_(NewDatabase()), pvtTrack_(NewDatabase()), worker_(new Worker_t)
{
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    glo::Assert(g_documentInstance == nullptr, __FILE__, __LINE__);
    g_documentInstance = this;
    user_->SetJournal(&undo_);
    user_->AddObserver(this);
}

Document_t::~Document_t()
{
    WaitForBackgroundSave();
    user_->RemoveObserver(this);
    user_->SetJournal(nullptr);
    g_documentInstance = nullptr;
}

Document_t& Document_t::Get()
{
    glo::Assert(g_documentInstance != nullptr, __FILE__, __LINE__);
    return *g_documentInstance;
}

bool Document_t::Exists() noexcept
{
    return g_documentInstance != nullptr;
}

std::unique_ptr<udb::Database_t> Document_t::NewDatabase() const
{
    return std::make_unique<udb::Database_t>(prefix_, nameLength_);
}

void Document_t::Tell(DocumentMessage_t::Kind_t kind, const std::string& text)
{
    DocumentMessage_t message{kind, text};
    if (held_) held_->push_back(message);
    else if (notify) notify(message);
    else collected.push_back(message);
}

std::string Document_t::AsideName(const std::string& path, const std::string& why)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return path + "." + why + "-" + stamp;
}

std::string Document_t::MoveAside(const std::string& path, const std::string& why)
{
    const std::string base = AsideName(path, why);
    std::string target = base;
    // Never over another file put aside in the same second.
    for (int i = 1; i < 1000; ++i) {
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno != EEXIST) break;
        target = base + "-" + std::to_string(i);
    }
    return {};
}

std::string Document_t::SaveNameBeside(const std::string& name) const
{
    const std::size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string aside = AsideName(stem, "unsaved");
    std::string candidate = aside + ext;
    struct stat st {};
    for (int i = 1; i < 1000 && ::lstat((folder_ + candidate).c_str(), &st) == 0; ++i) candidate = aside + "-" + std::to_string(i) + ext;
    return candidate;
}

void Document_t::KeepAndSaveElsewhere(const std::string& path, const std::string& name, const std::string& told, std::string& saveName)
{
    saveName = SaveNameBeside(name);
    Tell(DocumentMessage_t::kError, told + "\n\n" + DocumentText(62300, {path, folder_ + saveName}));
}

void Document_t::KeepXmlOriginal(const std::string& path, const std::string& name, std::string& saveName)
{
    // A GPX file may hold what the user data do not (extensions, links, descriptions): the save
    // would drop them, so the file as it was is copied aside first.
    const std::string base = AsideName(path, "gpx");
    std::string copy = base;
    struct stat st {};
    for (int i = 1; i < 1000 && ::lstat(copy.c_str(), &st) == 0; ++i) copy = base + "-" + std::to_string(i);
    try {
        pal::ReplaceFileContents(copy, DocumentReadBytes(path));
    } catch (const std::exception& e) {
        // No copy: the file stays as it is, and the saves go elsewhere.
        saveName = SaveNameBeside(name);
        Tell(DocumentMessage_t::kWarning, DocumentText(62306, {path, folder_ + saveName}) + "\n" + e.what());
        return;
    }
    Tell(DocumentMessage_t::kInformation, DocumentText(62307, {path, copy}));
}

bool Document_t::LoadOne(const std::string& name, const std::string& oldName, udb::Database_t& database, std::uint32_t damagedString,
                         std::string& saveName)
{
    std::string path = folder_ + name;
    if (!DocumentFilePresent(path)) {
        struct stat st {};
        // Something else stands there (a folder, a file behind a folder we may not enter): it
        // is no file we can read, and no save may replace it.
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) {
            KeepAndSaveElsewhere(path, name, DocumentText(damagedString, {path}), saveName);
            return false;
        }
        path = folder_ + oldName;
        if (!DocumentFilePresent(path)) return false;
    }
    std::string why, text;
    std::vector<DocumentMessage_t> held;
    struct Hold_t {
        std::vector<DocumentMessage_t>*& slot;
        ~Hold_t() { slot = nullptr; }
    } hold{held_};
    held_ = &held;
    try {
        if (ReadFile(path, database)) {
            held_ = nullptr;
            for (const DocumentMessage_t& m : held) Tell(m.kind, m.text);
            if (lastReadXml_) KeepXmlOriginal(path, name, saveName);
            return true;
        }
        // A file of the data folder that looks like XML and does not read as GPX or LOC.
        why = "damaged";
        text = DocumentText(damagedString, {path});
    } catch (const FutureVersion_t&) {
        why = "newer";
        text = DocumentText(524, {path});
    } catch (const doc::InvalidRecordTypeException_t&) {
        why = "damaged";
        text = DocumentText(damagedString, {path});
    } catch (const udb::BadStream_t&) {
        why = "damaged";
        text = DocumentText(damagedString, {path});
    } catch (const ReadError_t&) {
        // There but not readable (its rights): it stays as it is, and nothing is saved over it.
        held_ = nullptr;
        KeepAndSaveElsewhere(path, name, DocumentText(damagedString, {path}), saveName);
        return false;
    } catch (const glo::Exception_t&) {
        // Whatever else the content makes the readers throw (a header-less file whose records
        // collide, say): damaged as well, never the end of the start-up.
        why = "damaged";
        text = DocumentText(damagedString, {path});
    }
    held_ = nullptr;
    for (const DocumentMessage_t& m : held) text += "\n" + m.text;
    // The file is put aside before anything can be saved over it, and the user told where.
    const std::string aside = MoveAside(path, why);
    if (aside.empty()) {
        // It cannot be moved (a folder we may not write to): it stays, and the saves go elsewhere.
        KeepAndSaveElsewhere(path, name, text, saveName);
        return false;
    }
    text += "\n\n" + DocumentText(8960, {aside});
    Tell(DocumentMessage_t::kWarning, text);
    return false;
}

std::size_t Document_t::RemoveStaleTemporaries(const timespec& olderThan) const
{
    std::size_t removed = 0;
    for (const char* name : {kUserFile, kActiveRouteFile}) {
        const std::string path = folder_ + name;
        removed += pal::RemoveStaleTemporaries(path, olderThan);
        const std::string target = pal::ReplaceTargetOf(path);
        if (target != path) removed += pal::RemoveStaleTemporaries(target, olderThan);
    }
    return removed;
}

void Document_t::OnOpenDocument()
{
    RemoveStaleTemporaries(pal::ProcessStartTime());
    LoadOne(kUserFile, kOldUserFile, *user_, 510, userName_);
    if (LoadOne(kActiveRouteFile, kOldActiveRouteFile, *activeRoute_, 512, activeRouteName_)) ArchiveTrackLog();
    undo_.Clear();
    redo_.Clear();
}

void Document_t::OnOpenDocumentRoutesLater()
{
    holdRoutes_ = true;
    struct Reset_t {
        bool& hold;
        ~Reset_t() { hold = false; }
    } reset{holdRoutes_};
    OnOpenDocument();
}

void Document_t::LoadHeldRoutes()
{
    if (heldUserBytes_.empty()) return;
    const std::string bytes = std::move(heldUserBytes_);
    const std::string path = std::move(heldUserPath_);
    const udb::WaypointIdConversions_t earlier = std::move(heldConversions_);
    heldUserBytes_.clear();
    heldUserPath_.clear();
    heldConversions_.clear();
    try {
        // The whole file once more first: routes that do not read leave the user data as they are.
        auto scratch = NewDatabase();
        ReadStream(path, bytes, *scratch, udb::StreamPart_t::kAll);
        try {
            const udb::WaypointIdConversions_t conversions =
                ReadStream(path, bytes, *user_, udb::StreamPart_t::kRoutesOnly, earlier);
            if (conversions.size() != earlier.size()) modified_ = true;
        } catch (const glo::Exception_t&) {
            // The file reads, but its routes do not fit the user data as the user changed them
            // before the routes came in (a route of a name the file uses, a waypoint of a route
            // deleted or renamed): they are merged as an import would merge them, with the
            // waypoints they go through, so that neither the change nor a route of the file is
            // lost (those that came in already are met again the same and not doubled). The
            // steps before cannot be undone over the merge, as after other bulk changes.
            auto routes = NewDatabase();
            for (const auto& [key, route] : scratch->GetRoutes()) {
                for (const udb::RouteWaypoint_t& point : route.points) {
                    const auto found = scratch->GetWaypoints().find(point.id);
                    if (found != scratch->GetWaypoints().end() && routes->GetWaypoints().count(point.id) == 0)
                        routes->InsertWaypoint(point.id, found->second);
                }
                udb::RouteId_t copy = key;
                routes->InsertRoute(copy, route);
            }
            routes->EndTransaction();
            {
                journal::JournalRestorer_t noJournal(*user_, nullptr);
                MergeDatabase(*routes, *user_);
            }
            undo_.Clear();
            redo_.Clear();
            modified_ = true;
        }
    } catch (const glo::Exception_t&) {
        // The file is kept as it is, aside (or in place, the saves going elsewhere), so that the
        // routes it holds are never written over.
        user_->EndTransaction();
        std::string text = DocumentText(510, {path});
        const std::string aside = MoveAside(path, "damaged");
        if (aside.empty()) {
            KeepAndSaveElsewhere(path, kUserFile, text, userName_);
        } else {
            text += "\n\n" + DocumentText(8960, {aside});
            Tell(DocumentMessage_t::kWarning, text);
        }
        if (updateViews) updateViews(0);
        return;
    }
    user_->EndTransaction();
    if (updateViews) updateViews(0);
}

udb::WaypointIdConversions_t Document_t::ReadStream(const std::string& path, const std::string& bytes,
                                                    udb::Database_t& database, udb::StreamPart_t part,
                                                    const udb::WaypointIdConversions_t& earlier, bool* leftOut)
{
    try {
        return udb::ReadDatabaseStream(bytes, database, part, earlier, leftOut);
    } catch (const udb::NewerVersion_t&) {
        throw FutureVersion_t(__FILE__, __LINE__, path);
    } catch (const udb::FileFormatError_t&) {
        throw udb::BadStream_t(__FILE__, __LINE__);
    } catch (const doc::InvalidRecordTypeException_t&) {
        throw;
    } catch (const udb::BadStream_t&) {
        throw;
    } catch (const glo::Exception_t&) {
        // Whatever else the content makes the reader throw (a header-less file whose records
        // collide, say): the file is no user data we can read.
        throw udb::BadStream_t(__FILE__, __LINE__);
    }
}

bool Document_t::ReadFile(const std::string& path, udb::Database_t& database)
{
    if (refuseRead && refuseRead(path)) throw ReadError_t(__FILE__, __LINE__, path);
    const std::string bytes = DocumentReadBytes(path);
    lastReadXml_ = DocumentLooksLikeXml(bytes);
    if (lastReadXml_) {
        if (DocumentLowerExtension(path) == ".loc") return ImportLocFile(path, database);
        return ImportGpxFile(path, database);
    }
    // Into a fresh database first: a file that fails halfway leaves the target as it was.
    auto scratch = NewDatabase();
    bool holding = holdRoutes_ && &database == user_.get();
    const udb::WaypointIdConversions_t first = ReadStream(
        path, bytes, *scratch, holding ? udb::StreamPart_t::kWithoutRoutes : udb::StreamPart_t::kAll, {}, &holding);
    const std::string again = udb::WriteDatabaseStream(*scratch, udb::FileHeader());
    const udb::WaypointIdConversions_t conversions = udb::ReadDatabaseStream(again, database);
    database.EndTransaction();
    modified_ = !conversions.empty();
    if (holding) {
        // The routes name the file's keys: those the two reads changed, as the user data hold them.
        udb::WaypointIdConversions_t held;
        for (const auto& [from, to] : first) {
            const auto next = conversions.find(to);
            held[from] = next == conversions.end() ? to : next->second;
        }
        for (const auto& [from, to] : conversions)
            if (first.count(from) == 0) held[from] = to;
        heldUserBytes_ = bytes;
        heldUserPath_ = path;
        heldConversions_ = std::move(held);
    }
    return true;
}

std::string GpxFaultInUserWords(const std::string& parserText)
{
    // The validating parser's message, in its own words after "Message: ".
    const std::size_t at = parserText.find("Message: ");
    const std::string message = at == std::string::npos ? parserText : parserText.substr(at + 9);
    std::smatch m;
    std::string told;
    static const std::regex undeclared("no declaration found for element '([^']+)'");
    static const std::regex misplaced("element '([^']+)' is not allowed|unexpected element '?([^' ]+)'?|element '([^']+)' is not expected");
    static const std::regex badValue("value '[^']*' (does not match|is not|not in enumeration)|datatype error|invalid character encountered");
    static const std::regex noAttribute("required attribute '([^']+)'");
    if (std::regex_search(message, m, undeclared)) {
        const std::string element = m[1].str();
        const bool root = element == "gpx" || (element.size() > 4 && element.compare(element.size() - 4, 4, ":gpx") == 0);
        told = root ? Text(62015) : Text(62016, {element});
    } else if (std::regex_search(message, m, misplaced)) {
        told = Text(62017, {m[1].matched ? m[1].str() : m[2].matched ? m[2].str() : m[3].str()});
    } else if (std::regex_search(message, m, badValue)) {
        told = Text(62018);
    } else if (std::regex_search(message, m, noAttribute)) {
        told = Text(62019, {m[1].str()});
    } else {
        return parserText;  // a fault without words of ours: the parser's own
    }
    static const std::regex line(", line: ([0-9]+)");
    if (std::regex_search(parserText, m, line)) told += Text(62020, {m[1].str()});
    // What was said before the parser's report (that the file was read as far as it could be).
    std::size_t end = parserText.size();
    for (const char* mark : {"File Path:", "Message: ", "Fatal Error:", "Error:"}) end = std::min(end, parserText.find(mark));
    std::string before = parserText.substr(0, end);
    while (!before.empty() && (before.back() == ' ' || before.back() == '\n')) before.pop_back();
    while (!before.empty() && (before.front() == ' ' || before.front() == '\n')) before.erase(0, 1);
    return before.empty() ? told : before + "\n" + told;
}

bool Document_t::ImportGpxFile(const std::string& path, udb::Database_t& database)
{
    try {
        // Points are bound as they are parsed: a track of millions of points needs no document.
        const std::vector<std::string> warnings =
            gpx::ImportContent(database, gpx::ReadContentToImport(path), gpx::ImportSettings_t());
        database.EndTransaction();
        // What the user data could not keep of the file (times out of range, split segments...).
        if (!warnings.empty()) {
            std::string text = path;
            for (const std::string& warning : warnings) text += "\n" + GpxFaultInUserWords(warning);
            Tell(DocumentMessage_t::kInformation, text);
        }
    } catch (const glo::Exception_t& e) {
        Tell(DocumentMessage_t::kWarning, DocumentText(8940, {path}) + "\n" + GpxFaultInUserWords(e.what()));
        return false;
    }
    modified_ = false;
    if (updateViews) updateViews(0);
    return true;
}

bool Document_t::ImportLocFile(const std::string& path, udb::Database_t& database)
{
    try {
        loc::Document_t document(path);
        document.Import(database);
        database.EndTransaction();
    } catch (const glo::Exception_t& e) {
        Tell(DocumentMessage_t::kWarning, DocumentText(8940, {path}) + "\n" + e.what());
        return false;
    }
    modified_ = false;
    if (updateViews) updateViews(0);
    return true;
}

bool Document_t::ImportFile(const std::string& path, MergeSummary_t* summary, const MergeQuestions_t* questions)
{
    LoadHeldRoutes();
    if (!DocumentFilePresent(path)) {
        Tell(DocumentMessage_t::kWarning, DocumentText(8961, {path}));
        return false;
    }
    auto scratch = NewDatabase();
    try {
        if (!ReadFile(path, *scratch)) return false;
        udb::WaypointIdConversions_t renamed;
        try {
            // Asked, the user decides each clash; else waypoints whose names are taken get new
            // names, so the merge takes the whole file. Should it stop (a route calculation
            // cancelled), what it had taken in is rolled back.
            if (questions != nullptr) renamed = MergeDatabase(*scratch, *user_, *questions, summary).renamed;
            else renamed = MergeDatabase(*scratch, *user_, summary);
        } catch (...) {
            CommitChange();
            throw;
        }
        user_->EraseAllMaps();
        modified_ = true;
        user_->EndTransaction();
        if (!renamed.empty() && reportConversions) {
            reportConversions(renamed);
        } else if (!renamed.empty()) {
            std::string list;
            for (const auto& [from, to] : renamed) list += "\n" + from.name.GetText() + " \u2192 " + to.name.GetText();
            Tell(DocumentMessage_t::kInformation, DocumentText(8989, {path}) + list);
        }
    } catch (const doc::InvalidRecordTypeException_t&) {
        Tell(DocumentMessage_t::kWarning, DocumentText(8939, {path, "Tarvik"}));
        return false;
    } catch (const udb::BadStream_t&) {
        Tell(DocumentMessage_t::kWarning, DocumentText(8939, {path, "Tarvik"}));
        return false;
    } catch (const FutureVersion_t&) {
        Tell(DocumentMessage_t::kWarning, udb::FileVersionDescription());
        return false;
    } catch (const ReadError_t&) {
        Tell(DocumentMessage_t::kWarning, DocumentText(8961, {path}));
        return false;
    }
    return true;
}

std::string Document_t::Export(std::string path, ExportVersion_t version)
{
    LoadHeldRoutes();
    const std::string ext = version == ExportVersion_t::Oldest ? ".dvh" : ".udb";
    const std::size_t slash = path.rfind('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.find('.') == std::string::npos) path += ext;
    const doc::Info_t& header = version == ExportVersion_t::Current    ? udb::FileHeader()
                                : version == ExportVersion_t::Previous ? udb::FileHeaderPrevious()
                                                                       : udb::FileHeaderOldest();
    try {
        pal::ReplaceFileContents(path, udb::WriteDatabaseStream(*user_, header), 0644);
    } catch (const pal::SystemError_t& e) {
        Tell(DocumentMessage_t::kError, DocumentText(8962, {path}) + "\n" + e.what());
        return {};
    }
    return path;
}

void Document_t::BuildActiveRouteFile(const udb::Database_t& activeRoute, udb::Database_t& target) const
{
    // Every track kept: a track log that was split (or several left by an older program) is
    // written whole, not only its first track.
    for (const auto& [key, track] : activeRoute.GetTracks()) target.InsertTrack(key, track);
    if (navigating() && !activeRoute.GetRoutes().empty()) {
        const auto& [routeKey, route] = *activeRoute.GetRoutes().begin();
        udb::Route_t kept;
        for (const udb::RouteWaypoint_t& point : route.points) {
            if (point.id.IsRouteNode()) continue;
            if (passedVias_.count(point.id)) continue;
            const auto found = activeRoute.GetWaypoints().find(point.id);
            glo::Assert(found != activeRoute.GetWaypoints().end(), __FILE__, __LINE__);
            if (target.GetWaypoints().find(point.id) == target.GetWaypoints().end()) target.InsertWaypoint(point.id, found->second);
            kept.AppendWaypoint(point.id, udb::Path_t());
        }
        if (!kept.points.empty()) {
            udb::RouteId_t key = routeKey;
            target.InsertRoute(key, kept);
        }
    }
    target.EndTransaction();
}

Document_t::Snapshot_t Document_t::TakeSnapshot() const
{
    Snapshot_t snapshot;
    snapshot.folder = folder_;
    snapshot.userName = userName_;
    snapshot.activeRouteName = activeRouteName_;
    snapshot.userBytes = udb::WriteDatabaseStream(*user_, udb::FileHeader());
    auto active = NewDatabase();
    BuildActiveRouteFile(*activeRoute_, *active);
    snapshot.activeRouteBytes = udb::WriteDatabaseStream(*active, udb::FileHeader());
    return snapshot;
}

void Document_t::WriteSnapshot(const Snapshot_t& snapshot)
{
    // Each file is replaced whole (temporary beside it, fsync, rename): until the new file is
    // complete the previous one stays, and a reader never sees half of either.
    pal::ReplaceFileContents(pal::ReplaceTargetOf(snapshot.folder + snapshot.userName), snapshot.userBytes);
    pal::ReplaceFileContents(pal::ReplaceTargetOf(snapshot.folder + snapshot.activeRouteName), snapshot.activeRouteBytes);
    // An older file goes once its data are in the usual file (never while that could not be read).
    const std::pair<const char*, bool> olds[] = {{kOldUserFile, snapshot.userName == kUserFile},
                                                 {kOldActiveRouteFile, snapshot.activeRouteName == kActiveRouteFile}};
    for (const auto& [old, replaced] : olds) {
        const std::string path = snapshot.folder + old;
        if (replaced && DocumentFilePresent(path)) ::unlink(path.c_str());
    }
}

bool Document_t::Save()
{
    LoadHeldRoutes();
    WaitForBackgroundSave();
    try {
        WriteSnapshot(TakeSnapshot());
    } catch (const pal::SystemError_t& e) {
        Tell(DocumentMessage_t::kError, DocumentText(8962, {UserFilePath()}) + "\n" + e.what());
        return false;
    }
    modified_ = false;
    return true;
}

bool Document_t::DoSave()
{
    StorePvtTrack();
    return Save();
}

bool Document_t::SaveUserDataTo(const std::string& path)
{
    LoadHeldRoutes();
    WaitForBackgroundSave();
    StorePvtTrack();
    // The track log would have gone into the active-route file: it goes with the user data.
    GetTrackLog();
    try {
        pal::ReplaceFileContents(pal::ReplaceTargetOf(path), udb::WriteDatabaseStream(*user_, udb::FileHeader()));
    } catch (const pal::SystemError_t& e) {
        Tell(DocumentMessage_t::kError, DocumentText(8962, {path}) + "\n" + e.what());
        return false;
    }
    modified_ = false;
    return true;
}

void Document_t::WaitForBackgroundSave()
{
    std::unique_lock<std::mutex> lock(worker_->mutex);
    worker_->idle.wait(lock, [&] { return !worker_->busy; });
    if (worker_->thread.joinable()) worker_->thread.join();
}

void Document_t::SaveInBackground(std::function<void(bool)> done)
{
    LoadHeldRoutes();
    WaitForBackgroundSave();
    // Both files' contents are copied here as snapshots whose tracks share their points with
    // the live ones (copied only when one side changes them): the user data and the active-route
    // file (the track log of a long day is large too). They are serialised and written on the
    // worker: the user-interface thread never waits for either, and goes on changing the data
    // meanwhile.
    auto snapshot = std::make_shared<Snapshot_t>();
    snapshot->folder = folder_;
    snapshot->userName = userName_;
    snapshot->activeRouteName = activeRouteName_;
    std::shared_ptr<const udb::Database_t> active;
    {
        auto file = NewDatabase();
        BuildActiveRouteFile(*activeRoute_, *file);
        active = std::move(file);
    }
    const bool wasModified = modified_;
    modified_ = false;
    std::shared_ptr<const udb::Database_t> user = user_->Snapshot();
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->busy = true;
    }
    Worker_t* worker = worker_.get();
    std::string folder = UserFilePath();
    worker_->thread = std::thread([this, worker, user = std::move(user), active = std::move(active), snapshot, done, wasModified,
                                   folder]() mutable {
        bool ok = true;
        std::string failure;
        try {
            snapshot->userBytes = udb::WriteDatabaseStream(*user, udb::FileHeader());
            snapshot->activeRouteBytes = udb::WriteDatabaseStream(*active, udb::FileHeader());
        } catch (const std::exception& e) {
            ok = false;
            failure = e.what();
        }
        // The snapshots go here, on the worker: their last hold on the shared track points.
        user.reset();
        active.reset();
        if (ok) {
            try {
                WriteSnapshot(*snapshot);
            } catch (const std::exception& e) {
                ok = false;
                failure = e.what();
            }
        }
        {
            std::lock_guard<std::mutex> lock(worker->mutex);
            worker->busy = false;
        }
        worker->idle.notify_all();
        if (done || !ok) {
            // The result reaches the user-interface thread; the document outlives the call
            // because its destructor waits for this thread first.
            auto report = [this, ok, failure, done, wasModified, folder] {
                if (!ok) {
                    modified_ = modified_ || wasModified;
                    Tell(DocumentMessage_t::kError, DocumentText(8962, {folder}) + "\n" + failure);
                }
                if (done) done(ok);
            };
            if (postToUi) postToUi(report);
            else report();
        }
    });
}

void Document_t::MoveTracksInto(udb::Database_t& from, const std::string& name)
{
    if (from.GetTracks().empty()) return;
    {
        journal::JournalRestorer_t noJournal(*user_, nullptr);
        for (const auto& [key, track] : from.GetTracks()) {
            const udb::TrackId_t id = user_->NewTrackId(udb::Name_t(name));
            user_->InsertTrack(id, track);
        }
        from.EraseAllTracks();
        user_->EndTransaction();
    }
    from.EndTransaction();
    modified_ = true;
}

void Document_t::GetTrackLog()
{
    MoveTracksInto(*activeRoute_, glo::LoadString(7576));
}

void Document_t::StorePvtTrack()
{
    MoveTracksInto(*pvtTrack_, "PvtTrack");
}

namespace {

void DocumentDropStandingLogs(udb::Database_t& logs)
{
    std::vector<udb::TrackId_t> standing;
    for (const auto& [key, track] : logs.GetTracks())
        if (track.GetSummary().distance < Document_t::kShortestKeptLogMetres) standing.push_back(key);
    if (standing.empty()) return;
    for (const udb::TrackId_t& key : standing) logs.EraseTrack(key);
    logs.ForgetTrackLogKey();
    logs.EndTransaction();
}

} // namespace

void Document_t::ArchiveTrackLog()
{
    DocumentDropStandingLogs(*activeRoute_);
    GetTrackLog();
}

void Document_t::ArchivePvtTrack()
{
    DocumentDropStandingLogs(*pvtTrack_);
    StorePvtTrack();
}

void Document_t::OnEditUndo()
{
    if (!undo_.IsEmpty()) {
        user_->SetJournal(&redo_);
        try {
            user_->Replay(undo_);
        } catch (...) {
            user_->SetJournal(&undo_);
            throw;
        }
        user_->SetJournal(&undo_);
    }
    if (updateViews) updateViews(1);
}

void Document_t::OnEditRedo()
{
    if (!redo_.IsEmpty()) {
        user_->SetJournal(&undo_);
        user_->Replay(redo_);
    }
    if (updateViews) updateViews(1);
}

void Document_t::CommitChange()
{
    // The unfinished transaction is undone with journalling off: it leaves no undo step and, as a
    // replay of the undo journal, does not empty the redo journal either.
    if (undo_.IsTransactionOpen()) {
        journal::JournalRestorer_t off(*user_, nullptr);
        user_->Replay(undo_);
    }
    if (updateViews) updateViews(1);
}

void Document_t::DeleteContents()
{
    for (udb::Database_t* db : {user_.get(), activeRoute_.get(), pvtTrack_.get()}) {
        db->EraseAllWaypoints();
        db->EraseAllTracks();
        db->ClearActiveRoute();
        db->EraseAllMaps();
        db->ResetMapSet();
    }
    for (udb::Database_t* db : {user_.get(), activeRoute_.get(), pvtTrack_.get()}) db->EndTransaction();
    undo_.Clear();
    redo_.Clear();
}

void Document_t::JournalChanged(journal::Journal_t& journal)
{
    if (&journal == &undo_) modified_ = !undo_.IsEmpty();
}

void Document_t::ChangeStarting()
{
    const journal::Journal_t* replay = user_->GetReplayJournal();
    if (replay != &undo_ && replay != &redo_) redo_.Clear();
}

void Document_t::TransactionComplete(const std::uint32_t& changeFlags)
{
    if (changeFlags == 0x20) return;
    if (updateViews) updateViews(changeFlags & 0x10 ? 1 : 0);
}

} // namespace app
