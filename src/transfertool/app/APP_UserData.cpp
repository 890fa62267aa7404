/*
 * Turns a file into a user-data database and back, and words what a database holds. Loading checks
 * that the path is a readable regular file, then lets the first bytes choose between the native
 * reader and the XML importers; saving goes by the extension alone. Both directions turn a
 * standard exception into a glo::Exception_t whose message contains the path. Counting and wording
 * are separate steps, so a caller can set kinds it does not want to zero in between. Nothing is
 * kept between calls.
 */
#include "APP_UserData.h"

#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "loc/LOC_Document.h"
#include "pal/PAL_Folders.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "udb/UDB_WaypointPreferences.h"
#include "win/WIN_Resource.h"
#include "xml/XML_String.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace app {

namespace {

// The counts' texts in the language file.
constexpr std::uint32_t kOneMap = 20196, kMaps = 20197, kOneWaypoint = 20198, kWaypoints = 20199;
constexpr std::uint32_t kOneRoute = 20200, kRoutes = 20201, kOneTrack = 20202, kTracks = 20203;
constexpr std::uint32_t kCountSeparator = 20204;

// The dot is part of the result: "/a/Trip.GPX" gives ".gpx". A dot before the last slash belongs
// to a folder, so "/maps.d/trip" gives "".
std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // have in UTF-8 names.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The first bytes past a byte-order mark and white space open an element.
bool LooksLikeXml(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[64] = {};
    in.read(head, sizeof head);
    // A file shorter than 64 bytes, or one that failed to open, leaves just the bytes read here;
    // an empty string ends as "not XML".
    const std::string bytes(head, static_cast<std::size_t>(in.gcount()));
    std::size_t at = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return at < bytes.size() && bytes[at] == '<';
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason)
{
    throw glo::Exception_t(__FILE__, __LINE__, path + ": " + reason, {});
}

gpx::CategoryNames_t CategoryNames()
{
    gpx::CategoryNames_t names;
    auto& stored = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    // The shorter of the two lists sets the bound; names past the stored ones keep their initial
    // value.
    for (std::size_t i = 0; i < names.size() && i < stored.size(); ++i) names[i] = xml::ToWide(stored[i]->Get());
    return names;
}

} // namespace

std::string TarvikUserDataFile() { return pal::UserDataFolder() + "VELMOR/Tarvik/DOZ.udb"; }

std::unique_ptr<udb::Database_t> LoadUserData(const std::string& path)
{
    // Anything but a plain file (a folder, a pipe that would be waited on) is refused unopened.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) Fail(path, error || !std::filesystem::exists(path, error) ? "there is no such file" : "not a regular file");
    // A trial opening, closed at once, so that a file that may not be read is told apart from one
    // with bad content.
    if (!std::ifstream(path, std::ios::binary)) Fail(path, "the file cannot be opened");
    try {
        if (!LooksLikeXml(path)) return udb::LoadDatabaseFile(path, udb::Name_t(""), 3);
        auto database = std::make_unique<udb::Database_t>(udb::Name_t(""), 3);
        // The extension counts only once the content is XML: GPX text named "trip.udb" still goes
        // to the GPX import.
        if (LowerExtension(path) == ".loc") loc::Document_t(path).Import(*database);
        else gpx::ImportContent(*database, gpx::ReadContentToImport(path), gpx::ImportSettings_t());
        // Reached only when the import did not throw; otherwise the half-filled database is
        // destroyed with its pointer.
        database->EndTransaction();
        return database;
    } catch (const udb::NewerVersion_t&) {
        Fail(path, "the file was written by a newer version of Tarvik");
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // A message that already names the file passes unchanged, so the path is not put in front
        // twice.
        if (what.find(path) != std::string::npos) throw glo::Exception_t(__FILE__, __LINE__, what, {});
        Fail(path, what.empty() ? "the file holds no user data that can be read" : what);
    }
}

// The path is taken by value because it may grow: "trip" is written and returned as "trip.udb",
// while "trip.txt" keeps its name and still holds user data. Errors name the extended path too.
std::string SaveUserData(std::string path, const udb::Database_t& database)
{
    const std::string ext = LowerExtension(path);
    try {
        if (ext == ".gpx") {
            gpx::ExportFile11(database, CategoryNames(), L"Moravel", path);
            return path;
        }
        if (ext.empty()) path += ".udb";
        udb::SaveDatabaseFile(path, database, udb::FileHeader());
    } catch (const std::exception& e) {
        const std::string what = e.what();
        if (what.find(path) != std::string::npos) throw glo::Exception_t(__FILE__, __LINE__, what, {});
        Fail(path, what.empty() ? "the file cannot be written" : what);
    }
    return path;
}

// Waypoints of a type other than kUser are left out, so the count can be lower than the size of
// GetWaypoints().
UserDataCounts_t CountUserData(const udb::Database_t& database)
{
    UserDataCounts_t counts;
    for (const auto& entry : database.GetWaypoints())
        if (entry.first.type == udb::WaypointId_t::kUser) ++counts.waypoints;
    counts.routes = database.GetRoutes().size();
    counts.tracks = database.GetTracks().size();
    counts.maps = database.GetMaps().size();
    return counts;
}

// Zero takes the plural text.
std::uint32_t CountTextId(std::size_t count, std::uint32_t singular, std::uint32_t plural)
{
    return count == 1 ? singular : plural;
}

std::string DescribeCounts(const UserDataCounts_t& counts)
{
    std::string text;
    // The separator goes in only when something is already there, so skipped kinds leave no gap: 2
    // maps, 0 waypoints and 1 route give two parts and one separator.
    const auto add = [&](std::size_t n, std::uint32_t singular, std::uint32_t plural) {
        if (n == 0) return;
        if (!text.empty()) text += win::LoadResourceString(kCountSeparator, __FILE__, __LINE__).GetText();
        text += win::LoadResourceString(CountTextId(n, singular, plural), __FILE__, __LINE__)
                    .Format({std::to_string(n)}, __FILE__, __LINE__);
    };
    add(counts.maps, kOneMap, kMaps);
    add(counts.waypoints, kOneWaypoint, kWaypoints);
    add(counts.routes, kOneRoute, kRoutes);
    add(counts.tracks, kOneTrack, kTracks);
    return text;
}

} // namespace app
