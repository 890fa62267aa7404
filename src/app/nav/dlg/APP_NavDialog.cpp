// APP_NavDialog.cpp - the navigation information dialog.

#include "app/nav/dlg/APP_NavDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "app/link/dlg/APP_DialogScheme.h"
#include "app/shell/APP_UserTimeStr.h"
#include "glo/GLO_Exception.h"

namespace app {

namespace {

// Shows guidance progress in six fields and blanks or deactivates them by navigation state. Once
// initialised, the dialog listens to the navigator: OnProgress rereads the values, OnState decides
// whether old text stays. The navigator is held by pointer and must outlive the dialog, whose
// destructor unregisters from it.
pal::DialogTemplate_t NavDialogTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(NavDialog_t::kTemplate);
}

// Fields in item order: the distances, the travel times, the arrival times.
enum : std::size_t { kNavDistNext, kNavDistDest, kNavTimeNext, kNavTimeDest, kNavArriveNext, kNavArriveDest };

} // namespace

std::string NavTimeOfDay(glo::Time_t time)
{
    std::string text = UserTimeStr_t(time).FormatTime();
    // "HH:MM:SS" and the locale's forms alike carry the seconds after the second colon.
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    // Removes the second colon and two digits: "14:05:09" becomes "14:05", and "2:05:09 PM" keeps
    // its suffix as "2:05 PM". Text with fewer than two colons stays whole.
    if (second != std::string::npos && second + 3 <= text.size()) text.erase(second, 3);
    return text;
}

NavDialog_t::NavDialog_t(const mat::UnitEntry_t& distanceUnits, Navigator_t& navigator,
                         std::function<std::string(glo::Time_t)> timeOfDay, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, NavDialogTemplate(), parent),
      distanceUnits_(&distanceUnits),
      navigator_(&navigator),
      timeOfDay_(timeOfDay ? std::move(timeOfDay) : std::function<std::string(glo::Time_t)>(NavTimeOfDay))
{
}

NavDialog_t::~NavDialog_t()
{
    // A dialog that was never initialised was never added as a listener.
    if (registered_) navigator_->RemoveListener(this);
}

bool NavDialog_t::OnInitDialog()
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Control and label ids run parallel to the field enum: index 2 (kNavTimeNext) is control
        // 1579 with string 434, so the three must be reordered together.
        afx::InitControlMember(*this, kFirstField + static_cast<std::int32_t>(i), fields_[i]);
        fields_[i].SetLabel(glo::LoadString(kStrFirstLabel + static_cast<std::uint32_t>(i)));
    }
    registered_ = true;
    navigator_->AddListener(this);
    // Sets the starting look, once the fields are attached; values follow with the next
    // OnProgress.
    OnState(navigator_->GetState());
    return pal::gui::Dialog_t::OnInitDialog();
}

void NavDialog_t::OnProgress()
{
    const Navigator_t::Progress_t& progress = navigator_->GetProgress();
    fields_[kNavDistNext].SetText(distanceUnits_->FormatWithUnit(progress.distanceToNext, true));
    fields_[kNavDistDest].SetText(distanceUnits_->FormatWithUnit(progress.distanceToDestination, true));
    const auto times = [&](double seconds, std::size_t travel, std::size_t arrival) {
        if (seconds >= 0) {
            fields_[travel].SetText(glo::TimeSpan_t(seconds).Format(0, 0, false));
            // Arrival counts from the last valid fix, not from the present clock: a fix at 14:05
            // with 600 seconds left gives 14:15.
            glo::Time_t arrives = progress.fixTime;
            arrives += glo::TimeSpan_t(seconds);
            fields_[arrival].SetText(timeOfDay_(arrives));
        } else {
            fields_[travel].SetText("--");
            fields_[arrival].SetText("--");
        }
    };
    times(progress.timeToNext, kNavTimeNext, kNavArriveNext);
    times(progress.timeToDestination, kNavTimeDest, kNavArriveDest);
}

void NavDialog_t::OnState(std::int32_t state)
{
    glo::Assert(state >= 0 && state <= 9, __FILE__, __LINE__);
    // Relies on the numbers of State_t. States 2 and 3 (a route but no fix yet) are blank yet
    // active; 4 to 7 and 9 keep their last text.
    const bool emptied = state <= 3 || state == 8;
    const bool active = !(state <= 1 || state == 8);
    for (auto& field : fields_) {
        if (emptied) field.SetText("");
        field.SetActive(active);
    }
}

void NavDialog_t::SetColorScheme(int scheme)
{
    colorScheme_ = scheme;
    for (auto& field : fields_) field.SetColorScheme(scheme);
    RepaintForScheme(*this);
}

bool NavDialog_t::OnEraseBackground(pal::gui::Dc_t& dc)
{
    // The default erase runs only when the scheme's own returns false.
    return EraseSchemeBackground(*this, dc, colorScheme_) || pal::gui::Dialog_t::OnEraseBackground(dc);
}

} // namespace app
