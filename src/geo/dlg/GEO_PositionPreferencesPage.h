#ifndef GEO_POSITIONPREFERENCESPAGE_H
#define GEO_POSITIONPREFERENCESPAGE_H
// GEO_PositionPreferencesPage.h - the position page of the preferences (template 5382): the
// position format (grid) and the datum, with buttons for the user datum and for the parameters
// of the user grid or the Loran TD grid. It edits copies and writes them to the position
// settings only when the sheet applies its pages.

#include "afx/AFX_PropertySheet.h"
#include "geo/GEO_Settings.h"
#include "geo/dlg/GEO_UserDatumDialog.h"
#include "pal/gui/PAL_Controls.h"

namespace geo {

class PositionPreferencesPage_t : public afx::PropertyPage_t {
public:
    enum : std::int32_t { kGridList = 5388, kDatumList = 5389, kUserDatumButton = 5399, kGridParametersButton = 5401 };

    // Copies from the process's settings, or from the given ones.
    PositionPreferencesPage_t();
    explicit PositionPreferencesPage_t(Settings_t& settings);

    // The sheet's apply: writes the copies back when anything changed.
    void OnOK() override;

    int GetGrid() const noexcept { return grid_; }
    Datums_t GetDatum() const noexcept { return datum_; }
    bool IsChanged() const noexcept { return changed_; }
    const LoranTD_t& GetLoranTD() const noexcept { return loran_; }
    const UserGrid_t& GetUserGrid() const noexcept { return userGrid_; }
    const UserDatumParameters_t& GetUserDatumParameters() const noexcept { return userDatum_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void OnGridChanged();
    void OnDatumChanged();
    void OnUserDatum();
    void OnGridParameters();
    void ShowGridParametersButton();
    void UpdateDatumArea();
    void MarkChanged();

    Settings_t& settings_;
    pal::gui::ComboBox_t gridList_, datumList_;
    pal::gui::Button_t gridParametersButton_, userDatumButton_;
    int grid_;
    Datums_t datum_;
    bool changed_ = false;
    LoranTD_t loran_;
    UserGrid_t userGrid_;
    UserDatumParameters_t userDatum_;
};

} // namespace geo

#endif
