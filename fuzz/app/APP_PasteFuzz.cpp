// A paste of user data from the clipboard into a document that already holds data: the item is
// read into a temporary database and merged only when all of it read. Whatever the bytes, the
// document is either unchanged (refused) or consistent afterwards: every route point names a
// waypoint the document holds, and nothing of the document's own data is lost.

#include "FUZZ_Check.h"
#include "app/views/APP_SelectionEdit.h"
#include "udb/UDB_Clipboard.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

class PasteFuzzSource_t : public udb::ClipboardSource_t {
public:
    explicit PasteFuzzSource_t(std::string bytes) : bytes_(std::move(bytes)) {}
    bool IsFormatAvailable(const std::string& format) const override
    {
        return format == udb::ClipboardFormatName(udb::FileHeader(), udb::ClipboardKind_t::kDatabase);
    }
    bool GetBytes(const std::string& format, std::string& bytes) const override
    {
        if (!IsFormatAvailable(format)) return false;
        bytes = bytes_;
        return true;
    }

private:
    std::string bytes_;
};

// A document with a waypoint "A", a second one and a route between them.
void PasteFuzzDocument(udb::Database_t& db)
{
    udb::Waypoint_t a, b;
    a.position = geo::Position_t(100, 200);
    b.position = geo::Position_t(300, 400);
    db.InsertWaypoint(udb::WaypointId_t("A"), a);
    db.InsertWaypoint(udb::WaypointId_t("B"), b);
    udb::Route_t route;
    route.points.emplace_back(udb::WaypointId_t("A"), udb::Path_t(udb::WaypointId_t("A"), udb::WaypointId_t("B"), db));
    route.points.emplace_back(udb::WaypointId_t("B"), udb::Path_t());
    route.UpdateBox();
    udb::RouteId_t key(udb::Name_t("AB"));
    db.InsertRoute(key, route);
    db.EndTransaction();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    udb::Database_t document(udb::Name_t("WPT"), 10);
    PasteFuzzDocument(document);
    const std::string before = udb::WriteDatabaseStream(document, udb::FileHeader());
    const PasteFuzzSource_t source(std::string(reinterpret_cast<const char*>(data), size));
    app::PasteResult_t result;
    try {
        result = app::PasteUserData(source, document, udb::Name_t("WPT"), 10);
    } catch (const glo::Assert_t&) {
        fuzzsupport::Require(false, "no assertion fails while pasting");
    } catch (const glo::Exception_t&) {
        fuzzsupport::Require(false, "a paste reports a damaged item, it does not throw");
    }
    if (!result.pasted) {
        fuzzsupport::Require(udb::WriteDatabaseStream(document, udb::FileHeader()) == before,
                             "a refused paste leaves the document as it was");
        return 0;
    }
    for (const auto& [key, route] : document.GetRoutes())
        for (const udb::RouteWaypoint_t& p : route.points)
            fuzzsupport::Require(document.GetWaypoints().count(p.id) != 0, "every route point names a waypoint");
    const auto a = document.GetWaypoints().find(udb::WaypointId_t("A"));
    fuzzsupport::Require(a != document.GetWaypoints().end() && a->second.position.GetLatitude() == 100,
                         "the document's own waypoint keeps its place");
    fuzzsupport::Require(document.GetRoutes().count(udb::RouteId_t(udb::Name_t("AB"))) != 0,
                         "the document's own route stays");
    return 0;
}
