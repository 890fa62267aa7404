/*
 * Turns a database into a byte stream and back, and stores that stream in a file. Saving builds
 * the stream in memory before the file is replaced; loading reads the whole file, then picks the
 * reader by the signature: streams with a header go through the version and end checks to Merge,
 * the others to ReadOldFile. LoadDatabaseFile turns failures of the stream readers into errors
 * that carry the path.
 */
#include "udb/UDB_File.h"
#include "udb/UDB_ByteBuffers.h"
#include "udb/UDB_Database.h"

#include "pal/PAL_FileReplace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace udb {

namespace {

// The newest versions accepted: header version 102 is read, 103 raises NewerVersion_t.
constexpr std::uint16_t kOwnHeaderVersion = 102;
constexpr std::uint16_t kOwnDataVersion = 108;

bool HasOwnSignature(const std::string& bytes)
{
    if (bytes.size() < 4) return false;
    std::uint32_t signature = 0;
    // Lowest byte first; the cast keeps bytes from 0x80 up from being sign-extended over the
    // others.
    for (int i = 3; i >= 0; --i) signature = (signature << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return signature == doc::kSignature;
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileFormatError_t("UDB_File", __LINE__, path, std::strerror(errno));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileFormatError_t("UDB_File", __LINE__, path, "not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxDatabaseFileBytes) {
        ::close(fd);
        throw FileFormatError_t("UDB_File", __LINE__, path, "file too large");
    }
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            throw FileFormatError_t("UDB_File", __LINE__, path, reason);
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        // Checked again because the file may have grown since fstat.
        if (bytes.size() > kMaxDatabaseFileBytes) {
            ::close(fd);
            throw FileFormatError_t("UDB_File", __LINE__, path, "file too large");
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

FileFormatError_t::FileFormatError_t(const char* sourceFile, unsigned line, const std::string& path,
                                     const std::string& reason)
    : glo::FileError_t(sourceFile, line, path), reason_(reason)
{
    SetMessage(path + ": " + reason);
}

NewerVersion_t::NewerVersion_t(const char* sourceFile, unsigned line, const std::string& path)
    : FileFormatError_t(sourceFile, line, path, "the file was written by a newer version")
{
}

namespace {

// A little over the usual size of a written database (points with position, height and time), so
// that the buffer seldom grows; the room not written is never touched.
std::size_t EstimatedStreamBytes(const Database_t& database)
{
    // Ten waypoints, one route and a track of 1000 points give 4096 + 960 + 96 + 32 + 26000 =
    // 31184 bytes.
    std::size_t bytes = 4096 + database.GetWaypoints().size() * 96 + database.GetRoutes().size() * 96;
    for (const auto& t : database.GetTracks()) bytes += 32 + t.second.PointCount() * 26;
    return bytes;
}

} // namespace

std::string WriteDatabaseStream(const Database_t& database, const doc::Info_t& header)
{
    ByteSink_t buffer;
    buffer.Reserve(EstimatedStreamBytes(database));
    basic_ostream out(header, &buffer);
    database.Write(out);
    // Failure states stay set, so one test covers all records.
    if (!out.good()) throw BadStream_t("UDB_File", __LINE__, "the stream could not be written");
    return buffer.Take();
}

namespace {

// A stream with header is whole when its records run to its end and the last of them is the
// map-set record, which every writer puts last: a stream cut between two records would read
// without a fault and lose everything after the cut. A record cut in its middle is left to the
// reader, which names that fault.
void CheckStreamEnd(const char* at, const char* end)
{
    char last = 0;
    while (at != end) {
        // A record head is 5 bytes: u32 length and type.
        if (end - at < 5) return;
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(at[i]);
        last = at[4];
        at += 5;
        if (static_cast<std::uint64_t>(end - at) < length) return;
        at += length;
    }
    // last is 0 when no record follows the header; Merge reports that case. A whole 'W' record at
    // the end throws, while 'W' followed by 'V' passes.
    if (last != 0 && last != 'V') throw BadStream_t("UDB_File", __LINE__, "the stream ends before its last record");
}

} // namespace

WaypointIdConversions_t ReadDatabaseStream(const std::string& bytes, Database_t& database)
{
    return ReadDatabaseStream(bytes, database, StreamPart_t::kAll);
}

WaypointIdConversions_t ReadDatabaseStream(const std::string& bytes, Database_t& database, StreamPart_t part,
                                           const WaypointIdConversions_t& earlier, bool* leftOut)
{
    // Set first, since the old form returns without touching it.
    if (leftOut) *leftOut = false;
    ByteView_t buffer(bytes.data(), bytes.data() + bytes.size());
    if (HasOwnSignature(bytes)) {
        basic_istream in(&buffer);
        if (!in.fail()) {
            if (in.HeaderVersion() > kOwnHeaderVersion || in.DataVersion() > kOwnDataVersion)
                throw NewerVersion_t("UDB_File", __LINE__, std::string());
            CheckStreamEnd(buffer.Position(), bytes.data() + bytes.size());
            return database.Merge(in, part, earlier, leftOut);
        }
        // The signature matched but the header did not parse, so the bytes are tried from the
        // start as the old form.
        buffer.pubseekpos(0, std::ios_base::in);
    }
    // The old form is not split: a read for the other part takes its routes as well, so this one
    // has nothing to add.
    if (part == StreamPart_t::kRoutesOnly) return {};
    bin::basic_istream in(&buffer);
    database.ReadOldFile(in);
    return {};
}

void SaveDatabaseFile(const std::string& path, const Database_t& database, const doc::Info_t& header)
{
    // The stream is complete before the file is touched; if building it throws, the old file
    // stays.
    pal::ReplaceFileContents(path, WriteDatabaseStream(database, header));
}

std::unique_ptr<Database_t> LoadDatabaseFile(const std::string& path, const Name_t& waypointNamePrefix,
                                             std::uint32_t waypointNameLength, WaypointIdConversions_t* conversions)
{
    const std::string bytes = ReadWholeFile(path);
    auto database = std::make_unique<Database_t>(waypointNamePrefix, waypointNameLength);
    try {
        const WaypointIdConversions_t converted = ReadDatabaseStream(bytes, *database);
        // Set only after a successful read.
        if (conversions != nullptr) *conversions = converted;
    } catch (const NewerVersion_t&) {
        // The stream reader knows no path, so the error is raised anew with it; this handler
        // stands before the general one, which would hide the kind of failure.
        throw NewerVersion_t("UDB_File", __LINE__, path);
    } catch (const BadStream_t& e) {
        throw FileFormatError_t("UDB_File", __LINE__, path, e.Reason().empty() ? "damaged file" : e.Reason());
    } catch (const glo::Exception_t& e) {
        throw FileFormatError_t("UDB_File", __LINE__, path, e.what());
    }
    database->EndTransaction();
    return database;
}

} // namespace udb
