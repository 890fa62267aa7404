#ifndef PPC_SETTINGSDIALOG_H
#define PPC_SETTINGSDIALOG_H
// PPC_SettingsDialog.h - the storage-location choice of a Pocket PC handheld: the locations the
// handheld reports with their room for maps (or free space), loaded when the list is enabled.

#include "pal/gui/PAL_Dialog.h"
#include "transfertool/ppc/PPC_Device.h"

#include <optional>
#include <string>
#include <vector>

class QTreeWidget;

namespace ppc {

class SettingsDialog_t : public pal::gui::Dialog_t {
public:
    SettingsDialog_t(bool sending, std::string rememberedLocation);
    // Loads the locations from the handheld (the first time) and fills the list; false empties
    // it, disables it and drops the locations.
    void Enable(bool enable);
    std::optional<PeltoStorageLocation_t> GetChosenLocation() const;
    QTreeWidget* List() const;
    const std::vector<PeltoStorageLocation_t>& Locations() const noexcept { return locations_; }

    // A location's space as the list shows it.
    static std::string SpaceText(std::uint64_t space);
    // Loads the locations; the message of a failure ("" when they were read).
    static std::string LoadLocations(std::vector<PeltoStorageLocation_t>& locations);

protected:
    bool OnInitDialog() override;

private:
    void Fill();
    std::vector<PeltoStorageLocation_t> locations_;
    bool sending_;
    std::string remembered_;
};

// A wide text as UTF-8.
std::string ToUtf8(const std::u16string& text);

} // namespace ppc

#endif
