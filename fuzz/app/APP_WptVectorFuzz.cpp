// A pasted waypoint list over any bytes: the first byte picks the data version offered (current or
// previous), the rest is the item as another program put it (its 4-byte length, then the
// payload). Whatever the bytes, the list is refused whole (the database unchanged) or every key it
// returns names a waypoint of the database, and the database's own waypoints keep their records.

#include "FUZZ_Check.h"
#include "afx/AFX_ClipFormat.h"
#include "app/data/APP_WptVector.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class WptFuzzSource_t : public udb::ClipboardSource_t {
public:
    WptFuzzSource_t(const doc::Info_t& header, std::string block)
        : format_(udb::ClipboardFormatName(header, udb::ClipboardKind_t::kWaypoints)), block_(std::move(block)) {}
    bool IsFormatAvailable(const std::string& format) const override { return format == format_; }
    bool GetBytes(const std::string& format, std::string& bytes) const override
    {
        if (format != format_) return false;
        bytes = afx::DecodeClipBinary(reinterpret_cast<const std::uint8_t*>(block_.data()), block_.size(), 0xC000);
        return true;
    }

private:
    std::string format_;
    std::string block_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    udb::Database_t db(udb::Name_t("WPT"), 10);
    udb::Waypoint_t own;
    own.position = geo::Position_t(100, 200);
    own.comment = "own";
    db.InsertWaypoint(udb::WaypointId_t("A"), own);
    db.EndTransaction();
    const std::string before = udb::WriteDatabaseStream(db, udb::FileHeader());
    const WptFuzzSource_t source(data[0] % 2 == 0 ? udb::FileHeader() : udb::FileHeaderPrevious(),
                                 std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    app::WptVector_t keys{udb::WaypointId_t("KEPT")};
    try {
        fuzzsupport::Require(keys.Read(source, db), "an offered list is read");
    } catch (const glo::Assert_t&) {
        fuzzsupport::Require(false, "no assertion fails while pasting");
    } catch (const glo::Exception_t&) {
        fuzzsupport::Require(udb::WriteDatabaseStream(db, udb::FileHeader()) == before, "a refused list inserts nothing");
        fuzzsupport::Require(keys.size() == 1 && keys.front().name.GetText() == "KEPT", "a refused list keeps the destination");
        return 0;
    }
    fuzzsupport::Require(!keys.empty(), "a list holds a waypoint");
    for (const udb::WaypointId_t& key : keys) fuzzsupport::Require(db.GetWaypoints().count(key) != 0, "every pasted key names a waypoint");
    fuzzsupport::Require(db.GetWaypoints().at(udb::WaypointId_t("A")).comment == "own", "the database's own waypoint keeps its record");
    return 0;
}
