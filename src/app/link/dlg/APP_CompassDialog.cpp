// APP_CompassDialog.cpp - the compass dialog of the current status page.

#include "app/link/dlg/APP_CompassDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "app/link/dlg/APP_DialogScheme.h"
#include "app/shell/APP_Registry.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"

namespace app {

namespace {

// Called while the base class is being constructed, when no member of the dialog exists yet, so it
// must stay free of dialog state.
pal::DialogTemplate_t CompassDialogTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(CompassDialog_t::kTemplate);
}

} // namespace

bool ReadLockOnRoad()
{
    return Registry_t::Instance().lockOnRoad.Get();
}

// An empty function is replaced here, so OnMmp can call lockOnRoad_ without a test. The servers
// are kept by pointer, and the two listened to are used again in the destructor, so they must
// outlive the dialog.
CompassDialog_t::CompassDialog_t(MmpServer_t& mmp, Navigator_t& navigator, PvtServer_t& positions,
                                 std::function<bool()> lockOnRoad, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, CompassDialogTemplate(), parent),
      mmp_(&mmp),
      navigator_(&navigator),
      positions_(&positions),
      lockOnRoad_(lockOnRoad ? std::move(lockOnRoad) : std::function<bool()>(ReadLockOnRoad))
{
}

CompassDialog_t::~CompassDialog_t()
{
    // A dialog that never reached OnInitDialog has not been added as a listener.
    if (!registered_) return;
    mmp_->RemoveListener(this);
    navigator_->RemoveListener(this);
}

bool CompassDialog_t::OnInitDialog()
{
    afx::InitControlMember(*this, kCompass, compass_);
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    registered_ = true;
    mmp_->AddListener(this);
    navigator_->AddListener(this);
    // The navigator may already be in some state when the dialog joins, so that state is applied
    // once by hand.
    OnState(navigator_->GetState());
    return result;
}

void CompassDialog_t::OnMmp(const MmpData_t& data)
{
    const double heading = lockOnRoad_() ? data.heading : positions_->GetHeading();
    // Starts as the unconverted heading, so that an exception below leaves a usable value.
    double shown = heading;
    try {
        shown = geo::GetSettings().GetHeading().GetHeading(geo::Vector_t(data.position, 0.0, heading));
    } catch (const glo::OutOfRange_t&) {
        // Outside what the chosen reference covers: the true heading.
    }
    compass_.SetHeading(shown);
}

void CompassDialog_t::OnConnectionStatus(ConnectionStatus_t::Status_t status)
{
    // An unknown heading also hides the arrow. The bearing is kept and shows again with the next
    // heading.
    if (status == ConnectionStatus_t::kLost) compass_.SetHeading({});
}

void CompassDialog_t::OnProgress()
{
    const Navigator_t::Guidance_t& guidance = navigator_->GetGuidance();
    // Invalid guidance leaves the last bearing standing; clearing it is left to OnState.
    if (guidance.valid) compass_.SetBearing(guidance.bearing);
}

void CompassDialog_t::OnState(std::int32_t state)
{
    switch (state) {
    case Navigator_t::RouteStarted:
    case Navigator_t::FollowingRoute:
    case Navigator_t::LeftRoute:
    case Navigator_t::Arrived: return;
    default: compass_.SetBearing({});
    }
}

void CompassDialog_t::SetColorScheme(int scheme)
{
    colorScheme_ = scheme;
    RepaintForScheme(*this);
}

bool CompassDialog_t::OnEraseBackground(pal::gui::Dc_t& dc)
{
    return EraseSchemeBackground(*this, dc, colorScheme_) || pal::gui::Dialog_t::OnEraseBackground(dc);
}

} // namespace app
