#ifndef APP_NAVDEBUGLOG_H
#define APP_NAVDEBUGLOG_H
// APP_NavDebugLog.h - the navigator's trace of its guidance decisions, "NavDbg.txt" in the data
// folder: written only while debug logging is on (nothing is formatted otherwise). Some entries
// are continued by the next one on the same line, as the navigator writes them: "Next
// maneuver: ", "Arriving: ", "Approaching: " and "Request: " are followed by the manoeuvre's
// announcement.

#include "app/shell/APP_DebugServer.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

#include <cstdint>
#include <string>

namespace app {

class NavDebugLog_t {
public:
    // folder: the data folder when empty.
    explicit NavDebugLog_t(std::string folder = {});

    // Whether entries are written now (debug logging on).
    static bool IsOn();

    void GotFix();             // a fix while waiting for one
    void OffRoute();           // the off-route threshold reached
    void RecalcTimer(std::int32_t state);
    void NextManeuver();       // continued by AnnounceManeuver
    void Destination();        // no line end
    void Arriving();           // continued by AnnounceManeuver on road routes
    void Approaching();        // continued by AnnounceManeuver
    void Request();            // continued by AnnounceManeuver
    void AnnounceManeuver(std::int32_t kind, double metres);
    // The approach distances (metres) for a stretch driven at averageMph.
    void Approach(double far, double near, double destination, double stretch, double averageMph);
    // The working route after a calculation: every point with its leg. A point without its
    // record in the database is an internal error.
    void RouteListing(const udb::Route_t& route, const udb::Database_t& database);

    DebugServer_t& Server() noexcept { return server_; }

private:
    void Text(const std::string& text);
    DebugServer_t server_;
};

// The program's navigator log.
NavDebugLog_t& NavDebugLog();

} // namespace app

#endif
