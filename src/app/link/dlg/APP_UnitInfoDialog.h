#ifndef APP_UNITINFODIALOG_H
#define APP_UNITINFODIALOG_H
// APP_UnitInfoDialog.h - the connected unit's description, software version and unit id, as the
// frame server kept them when it identified the unit; follows link changes while open.

#include "afx/AFX_EditCtrl.h"
#include "app/link/APP_FrameServer.h"
#include "pal/gui/PAL_Dialog.h"

namespace app {

class UnitInfoDialog_t : public pal::gui::Dialog_t, public FrameListener_t {
public:
    enum : std::int32_t { kTemplate = 773, kDescription = 1625, kVersion = 1626, kUnitId = 1627 };

    explicit UnitInfoDialog_t(FrameServer_t& frames = FrameServer_t::Instance(), pal::gui::Window_t* parent = nullptr);
    ~UnitInfoDialog_t() override;
    UnitInfoDialog_t(const UnitInfoDialog_t&) = delete;
    UnitInfoDialog_t& operator=(const UnitInfoDialog_t&) = delete;

    void OnFrame(const iol::Frame_t&) override {}
    void OnConnectionStatus(Status_t status) override;

protected:
    bool OnInitDialog() override;

private:
    FrameServer_t* frames_;
    afx::EditCtrl_t description_{false, 1};
    afx::EditCtrl_t version_{true, 2};
    afx::EditCtrl_t unitId_{false, 1};
    int lastStatus_ = kNoUnit;
    bool registered_ = false;
};

} // namespace app

#endif
