// APP_BluetoothPwrPage.cpp - the device power page.

#include "app/link/dlg/APP_BluetoothPwrPage.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"

#include <QCheckBox>

namespace app {

namespace {

// Turns a packet kept by the frame server into a three-way answer: nothing when no packet was
// kept, otherwise true for a nonzero value and false for zero.
template <class Packet_t>
std::optional<bool> KeptOption(const glo::Optional_t<Packet_t>& kept)
{
    if (!kept.IsSet()) return std::nullopt;
    return kept.Get().value != 0;
}

int BoxState(const std::optional<bool>& option)
{
    return option ? (*option ? pal::gui::kBstChecked : pal::gui::kBstUnchecked) : pal::gui::kBstIndeterminate;
}

// The inverse of BoxState, so a state survives the way to the box and back; an indeterminate box
// stands for an unknown option.
std::optional<bool> OptionOf(int state)
{
    if (state == pal::gui::kBstIndeterminate) return std::nullopt;
    return state == pal::gui::kBstChecked;
}

} // namespace

// The kept states are read once, here. The server is held by pointer and must outlive the page.
BluetoothPwrPreferencesPage_t::BluetoothPwrPreferencesPage_t(FrameServer_t& frames)
    : afx::PropertyPage_t(kTemplate),
      frames_(&frames),
      first_(KeptOption(frames.GetPowerSetting169())),
      second_(KeptOption(frames.GetPowerSetting171()))
{
}

bool BluetoothPwrPreferencesPage_t::OnInitDialog()
{
    changed_ = false;
    afx::InitControlMember(*this, kFirstBox, firstBox_);
    afx::InitControlMember(*this, kSecondBox, secondBox_);
    UpdateData(false);
    shown_[0] = BoxState(first_);
    shown_[1] = BoxState(second_);
    return true;
}

// Serves both directions: UpdateData(false) fills the boxes from the locals and the options come
// back unchanged, UpdateData(true) overwrites the locals with the box states.
void BluetoothPwrPreferencesPage_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    int first = BoxState(first_);
    int second = BoxState(second_);
    pal::gui::DDX_Check(dx, kFirstBox, first);
    pal::gui::DDX_Check(dx, kSecondBox, second);
    first_ = OptionOf(first);
    second_ = OptionOf(second);
}

bool BluetoothPwrPreferencesPage_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if ((sourceId == kFirstBox || sourceId == kSecondBox) && code == pal::gui::kBnClicked) {
        SetModified(true);
        changed_ = true;
        const int index = sourceId == kFirstBox ? 0 : 1;
        pal::gui::Button_t& box = index == 0 ? firstBox_ : secondBox_;
        // Once touched, a box only alternates between unchecked and checked: an indeterminate
        // one becomes unchecked.
        const int target = shown_[index] == pal::gui::kBstUnchecked ? pal::gui::kBstChecked : pal::gui::kBstUnchecked;
        // With tristate left on, further clicks in Qt could bring the partially checked state
        // back.
        if (auto* check = qobject_cast<QCheckBox*>(box.Button())) check->setTristate(false);
        box.SetCheck(target);
        shown_[index] = target;
        return true;
    }
    return afx::PropertyPage_t::OnCommand(sourceId, code);
}

void BluetoothPwrPreferencesPage_t::Send(std::uint16_t command)
{
    frames_->Send(ioa::CommandPacket_t(command).Write(), frames_->timeout);
}

void BluetoothPwrPreferencesPage_t::OnOK()
{
    if (!changed_) return;
    UpdateData(true);
    // An option still unknown sends nothing. If the first is unknown and the second was just
    // checked, only command 143 goes out; a known option is sent even if its own box was not
    // touched.
    if (first_) Send(*first_ ? kFirstOn : kFirstOff);
    if (second_) Send(*second_ ? kSecondOn : kSecondOff);
    changed_ = false;
}

} // namespace app
