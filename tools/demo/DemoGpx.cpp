/*
 * Imports a GPX file into a new user database and prints a summary of it, or loads a user-data
 * file and writes it out as GPX. RunGpx reads and imports the file, ends the transaction, saves
 * the result if asked, and then hands the database to PrintGpxDatabase, which just reads it.
 * RunGpxExport goes the other way and picks the GPX version by a flag. Both commands use the same
 * waypoint prefix, name length and category names, check their arguments before they touch a file,
 * and turn a std::exception into a message on `err` and status 1.
 */
#include "DemoGpx.h"

#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "win/WIN_AppMetaData.h"
#include "xml/XML_String.h"

#include <cstdio>
#include <exception>
#include <ostream>
#include <string>

namespace demo {

namespace {

// Tarvik's waypoint defaults: the names it generates and the length it cuts names to.
const char kGpxWaypointPrefix[] = "WPT";
constexpr std::uint32_t kGpxWaypointNameLength = 30;

std::unique_ptr<udb::Database_t> GpxDatabase()
{
    return std::make_unique<udb::Database_t>(udb::Name_t(kGpxWaypointPrefix), kGpxWaypointNameLength);
}

gpx::CategoryNames_t GpxCategoryNames()
{
    gpx::CategoryNames_t names;
    // Names count from 1, so index 0 becomes "Category 1". Import and export both take this list,
    // which keeps a category's text the same in both directions.
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = L"Category " + std::to_wstring(i + 1);
    return names;
}

std::string Degrees(double value)
{
    // Seven decimals of a value within +-180 need at most 12 characters ("-180.0000000") and the
    // terminator; snprintf cuts a longer text instead of overrunning the array.
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", value);
    return text;
}

std::string Metres(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string TimeText(glo::Time_t time) { return xml::ToNarrow(xml::FormatDateTime(time)); }

// The times of a run of points: how many have one, the earliest and the latest.
struct GpxTimes_t {
    std::size_t points = 0;
    std::size_t timed = 0;
    // `first` and `last` mean nothing while `timed` is 0, which is why Text checks that count
    // before it prints a range.
    glo::Time_t first = glo::Time_t::FromSeconds(0);
    glo::Time_t last = glo::Time_t::FromSeconds(0);

    void Add(const glo::Optional_t<glo::Time_t>& time)
    {
        ++points;
        if (!time.IsSet()) return;
        // The post-increment lets the first timed point set `first` whatever its start value; on
        // the next line the count is already 1, so the same point sets `last` too. Times 50, 20,
        // 70 give `first` 50, 20, 20 and `last` 50, 50, 70.
        if (timed++ == 0 || time.Get() < first) first = time.Get();
        if (timed == 1 || last < time.Get()) last = time.Get();
    }
    std::string Text() const
    {
        std::string text = std::to_string(timed) + " of " + std::to_string(points) + " points";
        if (timed != 0) text += " (" + TimeText(first) + " to " + TimeText(last) + ")";
        return text;
    }
};

void PrintGpxDatabase(const udb::Database_t& database, std::ostream& out)
{
    std::size_t userWaypoints = 0, routePoints = 0, trackPoints = 0;
    GpxTimes_t times;
    for (const auto& [key, waypoint] : database.GetWaypoints()) {
        // Both kinds of waypoint add to the times, but user waypoints alone are counted here; the
        // rest is found by subtraction. With 12 entries of which 5 are kUser, the output says 5
        // and 7 more.
        if (key.type == udb::WaypointId_t::kUser) ++userWaypoints;
        times.Add(waypoint.time);
    }
    for (const auto& entry : database.GetRoutes()) routePoints += entry.second.points.size();
    for (const auto& entry : database.GetTracks()) {
        trackPoints += entry.second.PointCount();
        for (const udb::Trackpoint_t& point : entry.second.Points()) times.Add(point.time);
    }
    out << "waypoints: " << userWaypoints << " (" << database.GetWaypoints().size() - userWaypoints
        << " more stand in routes only)\n"
        << "routes: " << database.GetRoutes().size() << " (" << routePoints << " points)\n"
        << "tracks: " << database.GetTracks().size() << " (" << trackPoints << " points)\n"
        << "times: " << times.Text() << "\n";
    const geo::Box_t box = database.GetBounds();
    // The emptiness test comes first, so the corners of an empty box are not read.
    if (box.IsEmpty())
        out << "bounds: none\n";
    else
        out << "bounds: " << Degrees(box.GetSouthWest().GetLatitudeDegrees()) << " "
            << Degrees(box.GetSouthWest().GetLongitudeDegrees()) << " "
            << Degrees(box.GetNorthEast().GetLatitudeDegrees()) << " "
            << Degrees(box.GetNorthEast().GetLongitudeDegrees()) << " (south west north east)\n";
    for (const auto& [key, route] : database.GetRoutes())
        out << "route \"" << key.name.GetText() << "\": " << route.points.size() << " points\n";
    for (const auto& [key, track] : database.GetTracks()) {
        // A new tally for each track, apart from `times`, which runs over the waypoints and all
        // tracks together.
        GpxTimes_t trackTimes;
        for (const udb::Trackpoint_t& point : track.Points()) trackTimes.Add(point.time);
        out << "track \"" << key.Text() << "\": " << track.PointCount() << " points, "
            << Metres(track.GetSummary().distance) << " m, times " << trackTimes.Text();
        if (!track.link.empty()) out << ", link " << track.link;
        out << "\n";
    }
}

std::wstring GpxCreator()
{
    const win::AppMetaData_t& program = win::GetAppMetaData();
    return xml::ToWide(program.GetProductName() + " " + program.GetVersionText());
}

} // namespace

int RunGpx(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    // argv[1] is read only once argc is known to be 3. One word imports, three words need "--udb"
    // in the middle, and anything else gets the usage text.
    const bool save = argc == 3 && std::string(argv[1]) == "--udb";
    if (argc != 1 && !save) {
        err << "usage: velmor-demo gpx FILE [--udb OUT]   what Tarvik's import keeps of a GPX file (and the user "
               "data it makes, saved)\n";
        return 2;
    }
    const std::string path = argv[0];
    try {
        const std::unique_ptr<udb::Database_t> database = GpxDatabase();
        gpx::ImportSettings_t settings;
        settings.categoryNames = GpxCategoryNames();
        const std::vector<std::string> warnings =
            gpx::ImportContent(*database, gpx::ReadContentToImport(path), settings);
        database->EndTransaction();
        // Saving comes before the first line on `out`, so an exception from it leaves `out`
        // untouched and ends in status 1.
        if (save) udb::SaveDatabaseFile(argv[2], *database, udb::FileHeader());
        out << "file: " << path << "\n";
        PrintGpxDatabase(*database, out);
        // Warnings do not change the exit status: an import that dropped something still returns
        // 0.
        for (const std::string& warning : warnings) out << "warning: " << warning << "\n";
    } catch (const std::exception& e) {
        err << "velmor-demo gpx: " << path << " was not imported: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int RunGpxExport(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    const bool gpx10 = argc == 3 && std::string(argv[2]) == "--gpx10";
    if (argc != 2 && !gpx10) {
        err << "usage: velmor-demo gpx-export UDB OUT [--gpx10]   write a user-data file as GPX 1.1 (or 1.0)\n";
        return 2;
    }
    const std::string from = argv[0];
    const std::string to = argv[1];
    try {
        const std::unique_ptr<udb::Database_t> database =
            udb::LoadDatabaseFile(from, udb::Name_t(kGpxWaypointPrefix), kGpxWaypointNameLength);
        // GPX 1.0 goes through a document object, exported from the database and then written; the
        // 1.1 call takes the output path itself.
        if (gpx10) {
            gpx::Document10_t document{glo::SmartPtr_t<gpx10::Gpx_t>()};
            document.Export(*database, GpxCategoryNames(), GpxCreator());
            document.WriteFile(to);
        } else {
            gpx::ExportFile11(*database, GpxCategoryNames(), GpxCreator(), to);
        }
        out << "written: " << to << "\n";
    } catch (const std::exception& e) {
        // A failed load ends here as well as a failed write; the message names the output file in
        // both cases, and the exception's text gives the cause.
        err << "velmor-demo gpx-export: " << to << " was not written: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace demo
