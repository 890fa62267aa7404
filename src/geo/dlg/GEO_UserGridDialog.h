#ifndef GEO_USERGRIDDIALOG_H
#define GEO_USERGRIDDIALOG_H
// GEO_UserGridDialog.h - the parameters of the user's own transverse Mercator grid (template
// 5402): central meridian as a hemisphere letter and degrees, scale factor, false easting and
// false northing.

#include "geo/GEO_UserGrid.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

#include <string>

namespace geo {

class UserGridDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kMeridian = 5384, kScale = 5385, kFalseEasting = 5386, kFalseNorthing = 5387 };

    explicit UserGridDialog_t(const UserGrid_t& grid, pal::gui::Window_t* parent = nullptr);

    UserGrid_t GetUserGrid() const;
    bool IsChanged() const noexcept { return changed_; }

    static constexpr double kDegreesPerRadian = 57.29577951308239;
    // "E" or "W" and the absolute degrees with four decimals: "E9.0000".
    static std::string FormatMeridian(double radians);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    void OnCancel() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    pal::gui::Edit_t edits_[4];
    int gridId_;
    double meridian_;  // radians
    double scale_, falseEasting_, falseNorthing_;
    bool changed_ = false;
};

} // namespace geo

#endif
