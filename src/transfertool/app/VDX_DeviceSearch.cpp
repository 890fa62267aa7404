#include "VDX_DeviceSearch.h"

#include "APP_GpsUnits.h"

#include "APP_RemovableMedia.h"
#include "APP_Text.h"
#include "VDX_DataCard.h"
#include "VDX_Palm.h"
#include "VDX_PocketPC.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "transfertool/plm/PLM_Libraries.h"
#include "transfertool/ppc/PPC_Device.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"

#include <exception>

namespace vdx {

namespace {

// One Palm handheld for each HotSync user of the Palm folder.
class PalmStep_t : public SearchStep_t {
public:
    explicit PalmStep_t(std::optional<std::string> folder) : folder_(std::move(folder)) {}
    void Collect(DeviceList_t& list, bool) override
    {
        const std::string folder = folder_ ? *folder_ : Settings().palmFolder.Get();
        plm::SetPalmFolder(folder);
        if (folder.empty() || !plm::LibrariesAvailable()) return;
        plm::UserMap_t users;
        {
            plm::Libraries_t libraries;
            users = plm::ListHotSyncUsers();
        }
        for (const auto& entry : users) list.push_back(std::make_unique<Palm_t>(entry.first));
    }

private:
    std::optional<std::string> folder_;
};

// The Pocket PC attached now, named after its unit. One whose map software this program does not
// know is told; any other failure means no Pocket PC.
class PocketPcStep_t : public SearchStep_t {
public:
    void Collect(DeviceList_t& list, bool) override
    {
        try {
            const std::unique_ptr<ppc::Device_t> device = ppc::Connect();
            list.push_back(std::make_unique<PocketPC_t>(device->Name()));
        } catch (const ppc::UnknownApiVersion_t& e) {
            app::Tell(app::Text(8205, {e.DeviceName(), "Moravel"}), app::Severity_t::kWarning);
        } catch (const ppc::Exception_t&) {
        }
    }
};

// Removable drives, then the folders standing for them, each named by its path and its free space.
class DriveStep_t : public SearchStep_t {
public:
    DriveStep_t(DriveSources_t drives, std::vector<std::string> folders) : drives_(std::move(drives)), folders_(std::move(folders)) {}
    // The folders are offered even when the drives cannot be listed; that error then passes on.
    void Collect(DeviceList_t& list, bool) override
    {
        std::exception_ptr failure;
        try {
            for (const RemovableDrive_t& drive : FindRemovableDrives(drives_))
                list.push_back(std::make_unique<RemovableMedia_t>(drive.DisplayName(), drive.mountPoint));
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        for (const std::string& folder : folders_) list.push_back(std::make_unique<RemovableMedia_t>(FolderName(folder), folder));
        if (failure) std::rethrow_exception(failure);
    }

private:
    static std::string FolderName(const std::string& folder)
    {
        try {
            return app::Text(20124, {folder, win::FormatByteCount(FreeSpace(folder))});
        } catch (const std::exception&) {
            return folder;  // its transfer tells what is wrong with it
        }
    }
    DriveSources_t drives_;
    std::vector<std::string> folders_;
};

} // namespace

namespace {

// GPS units on USB and on every serial port (the serial ports are asked while the USB units are
// listed), each under its own name.
class GpsStep_t : public SearchStep_t {
public:
    void Collect(DeviceList_t& list, bool quick) override
    {
        unreadable_.clear();
        app::AddGpsUnits([&list](std::unique_ptr<Device_t> device, const std::string&) { list.push_back(std::move(device)); }, quick,
                         &unreadable_);
    }
    void AddNotes(std::vector<std::string>& notes) const override
    {
        for (const std::string& port : unreadable_) notes.push_back(app::Text(20128, {port}));
    }

private:
    std::vector<std::string> unreadable_;
};

// The data-card programmers that answer now.
class DataCardStep_t : public SearchStep_t {
public:
    void Collect(DeviceList_t& list, bool) override
    {
        for (auto& programmer : FindDataCardProgrammers()) list.push_back(std::move(programmer));
    }
};

} // namespace

SearchSteps_t StandardSearchSteps(const SearchSources_t& sources)
{
    SearchSteps_t steps;
    // GPS units on USB and on serial ports go first.
    steps.push_back(std::make_unique<GpsStep_t>());
    steps.push_back(std::make_unique<PalmStep_t>(sources.palmFolder));
    steps.push_back(std::make_unique<PocketPcStep_t>());
    steps.push_back(std::make_unique<DataCardStep_t>());
    steps.push_back(std::make_unique<DriveStep_t>(sources.drives, sources.extraFolders));
    return steps;
}

void EnumerateDevices(DeviceList_t& list, bool quick, SearchSteps_t& steps, std::vector<std::string>* notes)
{
    const pal::gui::WaitCursor_t wait;
    struct Ending_t {
        SearchSteps_t& steps;
        ~Ending_t()
        {
            for (auto& step : steps) step->Stop();
            for (auto& step : steps) step->Join();
        }
    } ending{steps};
    for (auto& step : steps) step->Start(quick);
    for (auto& step : steps) step->Collect(list, quick);
    if (notes)
        for (const auto& step : steps) step->AddNotes(*notes);
}

} // namespace vdx
