#ifndef GEO_LORANTDDIALOG_H
#define GEO_LORANTDDIALOG_H
// GEO_LoranTDDialog.h - the Loran TD grid's parameters (template 5404): the chain, the two
// secondary stations of the chain, and an offset for each time difference in microseconds,
// kept to a tenth within +-999.9.

#include "geo/GEO_LoranTD.h"
#include "geo/dlg/GEO_DialogFields.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

namespace geo {

class LoranTDDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kChain = 5405, kStation1 = 5406, kStation2 = 5407, kOffset1 = 5408, kOffset2 = 5409 };
    static constexpr double kOffsetLimit = 999.9;

    explicit LoranTDDialog_t(const LoranTD_t& loran, pal::gui::Window_t* parent = nullptr);

    const LoranTD_t& GetLoranTD() const noexcept { return loran_; }
    bool IsChanged() const noexcept { return changed_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    void OnCancel() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void FillStations();
    void OnChainChanged();
    void OnStationChanged(pal::gui::ComboBox_t& list, LoranStationType_t& station, double& offset, NumericEdit_t& edit);
    void ExchangeOffset(pal::gui::DataExchange_t& dx, NumericEdit_t& edit, double& offset);

    pal::gui::ComboBox_t chainList_, station1List_, station2List_;
    NumericEdit_t offset1Edit_, offset2Edit_;
    LoranTD_t loran_;
    LoranChainType_t chain_;
    LoranStationType_t station1_, station2_;
    double offset1_, offset2_;
    bool changed_ = false;
};

} // namespace geo

#endif
