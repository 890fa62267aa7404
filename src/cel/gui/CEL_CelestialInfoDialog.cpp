// CEL_CelestialInfoDialog.cpp - the sun and moon dialog.

#include "cel/gui/CEL_CelestialInfoDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "cel/gui/CEL_UserTime.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_TimeSettings.h"

#include <QDateTimeEdit>

namespace cel {

namespace {

// The range of the tide station model, which the pickers share.
glo::Time_t CelestialEarliest() { return glo::Time_t::FromFieldsUtc(1990, 1, 2, 0, 0, 0); }
glo::Time_t CelestialLatest() { return glo::Time_t::FromFieldsUtc(2038, 1, 1, 0, 0, 0); }

} // namespace

// The computer's offset depends on the instant, through daylight saving; the user's own offset is
// one fixed value for all times.
glo::TimeSpan_t CelestialUserUtcOffset_t::OffsetAt(glo::Time_t time) const
{
    if (win::GetTimeSettings().useLocalTime.Get()) return ComputerOffsetAt(time);
    return win::GetTimeSettings().userUtcOffset.Get();
}

// The reverse direction, from wall-clock fields. It tests the same setting as OffsetAt, so both
// work in the same zone.
glo::TimeSpan_t CelestialUserUtcOffset_t::OffsetAtLocal(const std::tm& local) const
{
    if (win::GetTimeSettings().useLocalTime.Get()) return glo::LocalUtcOffsetAt(local);
    return win::GetTimeSettings().userUtcOffset.Get();
}

// moonPhases_ starts with a dummy place and time; Refresh hands it the real ones once the controls
// are attached.
CelestialInfoDialog_t::CelestialInfoDialog_t(const geo::Position_t& position, glo::Time_t time, int scheme,
                                             pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kTemplate, parent), position_(position), time_(time), moonPhases_(geo::Position_t(0, 0), glo::Time_t()),
      dateTime_(utcOffsetSource_), sunMoonView_(0)
{
    sunMoonView_.CreateDrawingObjects(scheme);
}

CelestialInfoDialog_t::~CelestialInfoDialog_t() = default;

// Holds the one function that runs the dialog, DoModal by default. Assigning through the returned
// reference replaces it for later callers.
std::function<std::int32_t(CelestialInfoDialog_t&)>& CelestialInfoDialog_t::Runner()
{
    static std::function<std::int32_t(CelestialInfoDialog_t&)> run = [](CelestialInfoDialog_t& d) { return d.DoModal(); };
    return run;
}

// Shifts the time into the display zone, zeroes the clock fields and converts back with the same
// offset. Two hours east of UTC, 23:30 UTC on 10 May is 01:30 on the 11th, so the day starts at
// 22:00 UTC on the 10th.
glo::Time_t CelestialInfoDialog_t::StartOfDay(glo::Time_t time)
{
    const glo::TimeSpan_t offset = CelestialUserUtcOffset_t().OffsetAt(time);
    const std::tm fields = time.GetUtcTm(offset.GetSeconds());
    return glo::Time_t::FromFields(static_cast<std::uint16_t>(fields.tm_year + 1900), static_cast<std::uint16_t>(fields.tm_mon + 1),
                                   static_cast<std::uint16_t>(fields.tm_mday), 0, 0, 0, offset);
}

std::string CelestialInfoDialog_t::EventText(const std::optional<glo::Time_t>& event)
{
    if (!event) return glo::LoadString(kStrNoEvent);
    // The zone is asked for at the event's own instant, so on a day when the clocks change two
    // events can show different offsets.
    const UserTimeText_t zone = UserTimeAt(*event);
    const std::tm fields = event->GetUtcTm(zone.offsetMinutes * 60.0);
    char text[32];
    // Gives 9:05 PM or 21:05; the minus in %-I is a glibc extension that drops the leading zero.
    const std::size_t n = std::strftime(text, sizeof text, win::GetUserTimeFormat().is12Hour ? "%-I:%M %p" : "%H:%M", &fields);
    return std::string(text, n) + " " + zone.offset;
}

bool CelestialInfoDialog_t::LocalTime() const { return win::GetTimeSettings().useLocalTime.Get(); }

bool CelestialInfoDialog_t::OnInitDialog()
{
    const bool result = afx::NoRegDialog_t::OnInitDialog();
    afx::InitControlMember(*this, kMoon, moonPhases_);
    settingPickers_ = true;
    // Only the pickers get the clamped time. time_ keeps the value passed in, and the first
    // Refresh computes from that.
    dateTime_.Attach(*this, kDate, kTime, LocalTime(), CelestialEarliest(), CelestialLatest(),
                     std::clamp(time_, CelestialEarliest(), CelestialLatest()));
    settingPickers_ = false;
    for (pal::gui::DateTimePicker_t* p : {&dateTime_.GetDatePicker(), &dateTime_.GetTimePicker()}) {
        QDateTimeEdit* edit = p->Edit();
        // With edit as context object Qt drops the connection when the edit is destroyed. The
        // lambda holds a bare this, so the dialog must outlive the edit.
        QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this] {
            // The flag is raised while the code itself sets the pickers, so that those changes are
            // not handled as the user's.
            if (!settingPickers_) OnDateTimeChange();
        });
    }
    afx::InitControlMember(*this, kSky, sunMoonView_);
    afx::InitControlMember(*this, kPhaseText, phaseText_);
    // Needs four consecutive control ids from kSunrise, in the order of the times array in
    // Refresh: sunrise, sunset, moonrise, moonset.
    for (int i = 0; i < 4; ++i) afx::InitControlMember(*this, kSunrise + i, eventTexts_[i]);
    // Comes last because it writes to the controls attached above.
    Refresh();
    return result;
}

bool CelestialInfoDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kNow) {
        OnNow();
        return true;
    }
    return afx::NoRegDialog_t::OnCommand(sourceId, code);
}

void CelestialInfoDialog_t::OnNow()
{
    const glo::Time_t now;
    if (now == time_) return;
    time_ = now;
    settingPickers_ = true;
    dateTime_.SetTime(LocalTime(), time_);
    settingPickers_ = false;
    Refresh();
}

// Takes the time from the pickers and writes it back so that both show the accepted value. Without
// the flag the write-back could re-enter this method through the change signal.
void CelestialInfoDialog_t::OnDateTimeChange()
{
    const glo::Time_t before = time_;
    time_ = dateTime_.GetDateTime();
    settingPickers_ = true;
    dateTime_.SetTime(LocalTime(), time_);
    settingPickers_ = false;
    if (time_ != before) Refresh();
}

// Recomputes the whole display from position_ and time_, so both must be set before the call. The
// events cover the day that contains time_, while the moon and sky views show that very moment.
void CelestialInfoDialog_t::Refresh()
{
    ++refreshes_;
    events_ = ComputeDayEvents(position_, StartOfDay(time_));
    moonPhases_.SetData(position_, time_);
    sunMoonView_.SetPositionAndTime(position_, time_);
    // The phase text is derived from the data set above, so SetData has to come first.
    phaseText_.SetText(moonPhases_.GetPhaseText());
    const std::optional<glo::Time_t>* times[4] = {&events_.sunrise, &events_.sunset, &events_.moonrise, &events_.moonset};
    for (int i = 0; i < 4; ++i) eventTexts_[i].SetText(EventText(*times[i]));
}

std::string CelestialInfoDialog_t::GetItemText(std::int32_t id) const
{
    const pal::gui::Window_t* item = Item(id);
    // An id without a control gives an empty text.
    return item ? item->GetText() : std::string();
}

} // namespace cel
