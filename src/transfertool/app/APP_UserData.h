#ifndef TRANSFERTOOL_APP_USERDATA_H
#define TRANSFERTOOL_APP_USERDATA_H
// APP_UserData.h - the user data Moravel sends and receives: read from Tarvik's own file or from
// a .udb, .gpx or .loc file, and a received database saved as .udb or .gpx.

#include "udb/UDB_Database.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace app {

// Tarvik's user-data file (DOZ.udb in its data folder); nothing is created.
std::string TarvikUserDataFile();

// The file's waypoints, routes and tracks in a database of their own: GPX or LOC when the file
// holds XML (LOC by its extension), else user data of Tarvik's format. Throws glo::Exception_t
// with a message that names the file when it cannot be read.
std::unique_ptr<udb::Database_t> LoadUserData(const std::string& path);

// Writes the database as GPX 1.1 when the path ends in ".gpx" (any case), else as user data
// (".udb" added when the name has no extension). The file is replaced only once it is whole;
// returns the path written. Throws glo::Exception_t naming the file.
std::string SaveUserData(std::string path, const udb::Database_t& database);

// How much a database holds.
struct UserDataCounts_t {
    std::size_t waypoints = 0, routes = 0, tracks = 0, maps = 0;
};
UserDataCounts_t CountUserData(const udb::Database_t& database);
// Which of the language file's texts of a count to use: the singular one for 1, else the plural
// one ("1 map", "3 maps").
std::uint32_t CountTextId(std::size_t count, std::uint32_t singular, std::uint32_t plural);
// "2 maps, 12 waypoints, 1 route, 3 tracks" (the kinds held only), in the language file's words.
std::string DescribeCounts(const UserDataCounts_t& counts);

} // namespace app

#endif
