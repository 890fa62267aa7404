#ifndef CEL_TIDEDIALOG_H
#define CEL_TIDEDIALOG_H
// CEL_TideDialog.h - the tide predictions of one station (template 10324): the high and low
// waters in a list, the graph of the heights, pickers for the start, one or seven days, Now, a
// switch between the user's time and the station's own (kept for the program's run) and the
// station's notes. The start stays between 2 January 1990 and the end of 2037 at the station.

#include "afx/AFX_Dialog.h"
#include "afx/AFX_WindowUtilities.h"
#include "cel/gui/CEL_TideGraphCtrl.h"
#include "mpl/MPL_TideStation.h"
#include "pal/gui/PAL_Controls.h"

#include <functional>
#include <memory>
#include <string>

namespace mpl {
class Map_t;
}

namespace cel {

// The offset the pickers and the times of the dialog use: the station's with the station-time
// flag, else the computer's zone or the user's fixed offset by the time settings.
class TideUserUtcOffset_t : public afx::UserUtcOffsetBase_t {
public:
    TideUserUtcOffset_t(const mpl::TideStation_t& station, bool stationTime) : station_(&station), flag_(stationTime) {}
    glo::TimeSpan_t OffsetAt(glo::Time_t time) const override;
    glo::TimeSpan_t OffsetAtLocal(const std::tm& local) const override;
    void SetFlag(bool stationTime) noexcept { flag_ = stationTime; }
    bool GetFlag() const noexcept { return flag_; }

private:
    const mpl::TideStation_t* station_;
    bool flag_;
};

class TideDialog_t : public afx::Dialog_t {
public:
    enum : std::int32_t {
        kTemplate = 10324, kNow = 10300, kGraph = 10325, kDate = 10326, kTime = 10327, kList = 10328, kOneDay = 10329,
        kSevenDays = 10330, kTitle = 10331, kStartGroup = 10333, kStationTime = 10334, kNotes = 10335,
    };
    enum : std::uint32_t {
        kStrTimeColumn = 10318, kStrHeightColumn = 10319, kStrKindColumn = 10320, kStrHigh = 10321, kStrLow = 10322,
        kStrNotesTitle = 10323,
    };

    // The map gives the notes text (none: no notes). days is 1 or 7.
    TideDialog_t(const mpl::TideStation_t& station, glo::Time_t start, int days, std::string title, mpl::Map_t* map,
                 pal::gui::Window_t* parent = nullptr);
    ~TideDialog_t() override;
    // The same dialog owning its station (the properties of a map's tide point).
    static std::unique_ptr<TideDialog_t> Owning(std::unique_ptr<mpl::TideStation_t> station, glo::Time_t start, int days,
                                                std::string title, mpl::Map_t* map, pal::gui::Window_t* parent = nullptr);

    // The earliest and latest start for a station and a number of days.
    static glo::Time_t EarliestStart(const mpl::TideStation_t& station);
    static glo::Time_t LatestStart(const mpl::TideStation_t& station, int days);
    // The station's data can be predicted from: a station whose constituents the map gives
    // wrongly (none, or one the prediction does not know) fails every day alike.
    static bool CanPredict(const mpl::TideStation_t& station);
    // Shared by every tide dialog for the program's run.
    static bool& StationTimeFlag();
    // The height column's text: hundredths, half away from zero, and the unit's name.
    static std::string HeightText(double metres);
    // Runs a dialog modally; tests answer instead of the user.
    static std::function<std::int32_t(TideDialog_t&)>& Runner();

    glo::Time_t GetStart() const noexcept { return start_; }
    int GetDays() const noexcept { return days_; }
    TideGraphCtrl_t& Graph() noexcept { return graph_; }
    pal::gui::ListView_t& List() noexcept { return list_; }
    afx::DateTimeCtrl_t& Pickers() noexcept { return pickers_; }

    // What the controls do (called by their notifications; tests call them directly).
    void OnPickerChanged();
    void OnGraphMoved();
    void OnDaysChosen();
    void OnNow();
    void OnStationTime();
    void OnNotes();

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnResize(std::int32_t width, std::int32_t height) override;
    void OnOK() override;

private:
    bool LocalDisplay() const;
    void Clamp();
    void Refresh();
    void FillList();
    void SizeColumns();
    void PutStartInPickers();
    void GiveGraphData();
    void MakeTitleFont();
    void WirePickers();

    const mpl::TideStation_t* station_;
    glo::Time_t start_;
    int days_;
    std::string title_;
    mpl::Map_t* map_;
    bool initialised_ = false;
    bool settingPickers_ = false;
    pal::gui::ListView_t list_;
    pal::gui::Button_t oneDay_, sevenDays_, stationTime_, notes_;
    TideUserUtcOffset_t offset_;
    afx::DateTimeCtrl_t pickers_;
    TideGraphCtrl_t graph_;
    afx::SizeGrip_t grip_;
    pal::gui::Static_t titleText_;
};

} // namespace cel

#endif
