#ifndef VDX_DEVICESEARCH_H
#define VDX_DEVICESEARCH_H
// VDX_DeviceSearch.h - the search for every attached transfer target: one step per kind of
// device (the handhelds, removable drives and folders standing for them, and later GPS units),
// run in a fixed order into one owning device list.

#include "vdx/VDX_Device.h"
#include "vdx/VDX_RemovableDrives.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vdx {

// Owns every device of the last search.
using DeviceList_t = std::vector<std::unique_ptr<Device_t>>;

// One kind of device. A step that needs time of its own (threads asking serial ports) starts
// them in Start and waits for them in Collect; Stop only tells them to stop and returns at once;
// Join waits until they have ended.
class SearchStep_t {
public:
    virtual ~SearchStep_t() = default;
    virtual void Start(bool /*quick*/) {}
    // Appends what the step found, in its order.
    virtual void Collect(DeviceList_t& list, bool quick) = 0;
    virtual void Stop() {}
    virtual void Join() {}
    // What the user should know of the last Collect besides the devices (a port whose device
    // answers in a way no target reads), one line each.
    virtual void AddNotes(std::vector<std::string>& /*notes*/) const {}
};
using SearchSteps_t = std::vector<std::unique_ptr<SearchStep_t>>;

// Where the search looks for drives, and the folders offered as drives besides them (a folder
// standing for a memory card).
struct SearchSources_t {
    DriveSources_t drives;
    std::vector<std::string> extraFolders;
    // The Palm folder whose HotSync users are offered; unset: the one of Moravel's settings.
    std::optional<std::string> palmFolder;
};

// The steps in the order of the search: GPS units, Palm handhelds, the Pocket PC, removable
// drives and the extra folders.
SearchSteps_t StandardSearchSteps(const SearchSources_t& sources);

// Every step started, then each collected in order into the list (which is never cleared).
// Whatever way it ends, every step is told to stop before any is waited for. A step's error ends
// the search and passes on; the devices appended so far stay in the list. Shows the wait cursor.
void EnumerateDevices(DeviceList_t& list, bool quick, SearchSteps_t& steps, std::vector<std::string>* notes = nullptr);

} // namespace vdx

#endif
