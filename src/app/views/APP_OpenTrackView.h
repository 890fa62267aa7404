#ifndef APP_OPENTRACKVIEW_H
#define APP_OPENTRACKVIEW_H
// APP_OpenTrackView.h - the track a track dialog is editing, as the main map window draws it:
// while the dialog is open the map leaves the stored copy of that track (or the track log) out
// and draws the dialog's working copy with its first run of selected points instead. One track
// dialog is open at a time; both sides run on the user-interface thread.

#include "udb/UDB_Key.h"
#include "udb/UDB_Track.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace app {

struct OpenTrackView_t {
    udb::TrackId_t key;
    const udb::Track_t* track = nullptr;  // the working copy
    bool trackLog = false;
    std::optional<std::pair<std::size_t, std::size_t>> run;  // first and last point, both included
};

// The view of the open track dialog; null while none is open.
inline const OpenTrackView_t*& OpenTrackView()
{
    static const OpenTrackView_t* view = nullptr;
    return view;
}

} // namespace app

#endif
