#ifndef UDB_FILE_H
#define UDB_FILE_H
// UDB_File.h - user-data files (".udb" with header, ".dvh" of the oldest version, and the older
// header-less form): whole streams in memory, and files replaced whole so that a reader always
// finds the old or the new content.

#include "udb/UDB_Database.h"

#include <memory>
#include <string>

namespace udb {

// A file that cannot be read, or whose content does not parse: names the file and the reason.
class FileFormatError_t : public glo::FileError_t {
public:
    FileFormatError_t(const char* sourceFile, unsigned line, const std::string& path, const std::string& reason);
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// A file of a newer version than this program writes; nothing was read.
class NewerVersion_t : public FileFormatError_t {
public:
    NewerVersion_t(const char* sourceFile, unsigned line, const std::string& path);
};

// The header and body records of the database.
std::string WriteDatabaseStream(const Database_t& database, const doc::Info_t& header);
// Reads a whole stream (with header, or header-less) into the database; returns the key
// conversions of Merge. Throws BadStream_t, NewerVersion_t (path empty) or the header's errors.
// A stream with header counts as whole only when it ends with its map-set record (the last record
// every writer puts out): one cut at a record boundary is BadStream_t, never half the data.
WaypointIdConversions_t ReadDatabaseStream(const std::string& bytes, Database_t& database);
// The same for a part of the stream (StreamPart_t); leftOut (when given): whether it left records
// out. A header-less stream is read whole with the rest, and nothing with the routes.
WaypointIdConversions_t ReadDatabaseStream(const std::string& bytes, Database_t& database, StreamPart_t part,
                                           const WaypointIdConversions_t& earlier = {}, bool* leftOut = nullptr);

// Replaces the file whole (temporary file in the same folder, fsync, rename).
void SaveDatabaseFile(const std::string& path, const Database_t& database, const doc::Info_t& header);
// A new database with the file's content; on any failure nothing is returned and the error names
// the file, so a caller never keeps half of a file.
std::unique_ptr<Database_t> LoadDatabaseFile(const std::string& path, const Name_t& waypointNamePrefix,
                                             std::uint32_t waypointNameLength,
                                             WaypointIdConversions_t* conversions = nullptr);

// Files are read whole; anything larger is refused before it is read.
constexpr std::uint64_t kMaxDatabaseFileBytes = 1ull << 31;

} // namespace udb

#endif
