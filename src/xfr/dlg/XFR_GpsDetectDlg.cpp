// XFR_GpsDetectDlg.cpp - the GPS detection dialog and its call server.

#include "xfr/dlg/XFR_GpsDetectDlg.h"

#include "afx/AFX_Resources.h"
#include "tui/TUI_Channel.h"

#include <algorithm>
#include <cctype>

namespace xfr {

namespace {

// InstallToolkit comes before the load because this runs inside the base-class initialiser, ahead
// of the constructor body and of the dialog's own members.
pal::DialogTemplate_t DetectTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(GpsDetectDlg_t::kTemplate);
}

// Replaces the first "%0" only: "Port %0" with "COM3" gives "Port COM3". A string without the
// marker comes back unchanged.
std::string WithArgument(std::uint32_t id, const std::string& argument)
{
    std::string text = glo::LoadString(id);
    const std::size_t at = text.find("%0");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // The size check comes first so that std::equal cannot read past the end of b. The casts
    // matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Keeps the pointer to ports, not a copy. Both references are registered here, before OnInitDialog
// starts the worker that calls them.
GpsDetectDlg_t::GpsDetectDlg_t(const std::vector<std::string>* ports, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, DetectTemplate(), parent), ports_(ports)
{
    local_.Register({dio::kFatalDialogInterface, 1}, fatalRef_);
    local_.Register({dio::kGpsDetectDlgInterface, 1}, dialogRef_);
}

// Done in the body, while the server, the references and the fatal-error dialog that a late call
// may reach still exist.
GpsDetectDlg_t::~GpsDetectDlg_t()
{
    // Stops the worker (it meets glo::Terminate_t in whatever it waits for).
    worker_.reset();
}

bool GpsDetectDlg_t::OnInitDialog()
{
    // The null third argument means the worker gets no data of its own; the ports are offered to
    // it through GetPortList.
    worker_ = std::make_unique<dio::Thread_t>(&GpsDetectThreadEntry, tui::MakeChannelPost(Id()), nullptr, false);
    return true;
}

void GpsDetectDlg_t::SetItem(std::int32_t id, const std::string& text)
{
    // An item absent from the template is skipped silently.
    if (pal::gui::Window_t* item = GetDlgItem(id)) item->SetText(text);
}

void GpsDetectDlg_t::ShowTesting(const std::string& port)
{
    SetItem(kStatusText, WithArgument(kStrTesting, port));
}

void GpsDetectDlg_t::ShowNotFound()
{
    SetItem(kStatusText, glo::LoadString(kStrNotFound1));
    SetItem(kSecondText, glo::LoadString(kStrNotFound2));
    // The label is also the dialog's state: OnCommand takes the search as ended once the button
    // reads kStrDone.
    SetItem(kButton, glo::LoadString(kStrDone));
}

void GpsDetectDlg_t::ShowFound(const std::string& description, const std::string& port)
{
    SetItem(kStatusText, WithArgument(kStrFound, port));
    SetItem(kSecondText, WithArgument(kStrUnit, description));
    SetItem(kButton, glo::LoadString(kStrDone));
    foundPort_ = port;
}

void GpsDetectDlg_t::ShowFoundWithRegion(const std::string& description, const ioa::VmapRgnInfo_t& region,
                                         const std::string& port)
{
    // ShowFound alone leaves region_ untouched, so a unit reported without a region gives an empty
    // GetRegion.
    region_ = region;
    ShowFound(description, port);
}

// During the search the label differs from kStrDone, so a click clears foundPort_ and ends with
// Cancel. After ShowFound it ends with OK and keeps the port. After ShowNotFound it also ends with
// OK, so a caller must test GetFoundPort for empty and not rely on the result alone.
bool GpsDetectDlg_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kButton && code == pal::gui::kBnClicked) {
        const pal::gui::Window_t* button = GetDlgItem(kButton);
        const bool done = button && SameIgnoringCase(button->GetText(), glo::LoadString(kStrDone));
        if (!done) foundPort_.clear();
        EndDialog(done ? pal::gui::kIdOk : pal::gui::kIdCancel);
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

std::int64_t GpsDetectDlg_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message == tui::kChannelMessage) {
        try {
            tui::ServeChannelMessage(server_, message);
        } catch (const glo::Exception_t& failure) {
            // A failure while reporting the first failure is dropped, so that it does not leave
            // the message handler. The message counts as handled either way.
            try {
                fatal_.Report(err::MakeErrorInfo(failure));
            } catch (...) {
            }
        }
        return 0;
    }
    return pal::gui::Dialog_t::OnMessage(message);
}

} // namespace xfr
