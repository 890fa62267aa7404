#ifndef GEO_USERDATUMDIALOG_H
#define GEO_USERDATUMDIALOG_H
// GEO_UserDatumDialog.h - the five parameters of the user datum, seen from the user datum to
// WGS 84 (template 5400), and their relation to the user datum record of the position settings.

#include "geo/GEO_Datum.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

namespace geo {

struct UserDatumParameters_t {
    double deltaF = 0;  // (f of WGS 84 - f) x 10^4
    double deltaA = 0;  // a of WGS 84 - a, metres
    double deltaX = 0;  // metres, the negated shifts of the record
    double deltaY = 0;
    double deltaZ = 0;

    static UserDatumParameters_t FromDatum(const Datum_t& datum);
    // The record of id 127; shiftsElevation is taken as given (the dialog does not edit it).
    Datum_t ToDatum(bool shiftsElevation) const;
    bool operator==(const UserDatumParameters_t& o) const
    {
        return deltaF == o.deltaF && deltaA == o.deltaA && deltaX == o.deltaX && deltaY == o.deltaY && deltaZ == o.deltaZ;
    }
};

class UserDatumDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kDeltaX = 5390, kDeltaY = 5391, kDeltaZ = 5392, kDeltaA = 5393, kDeltaF = 5394 };

    explicit UserDatumDialog_t(const UserDatumParameters_t& parameters, pal::gui::Window_t* parent = nullptr);

    const UserDatumParameters_t& GetParameters() const noexcept { return parameters_; }
    bool IsChanged() const noexcept { return changed_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    void OnCancel() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    pal::gui::Edit_t edits_[5];
    UserDatumParameters_t parameters_;
    bool changed_ = false;
};

} // namespace geo

#endif
