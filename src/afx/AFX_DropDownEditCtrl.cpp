// AFX_DropDownEditCtrl.cpp - the edit that suggests matches while the user types.
#include "afx/AFX_DropDownEditCtrl.h"

#include "afx/AFX_InitControlMember.h"

namespace afx {

namespace {

std::size_t DropDownCodePoints(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

DropDownEditCtrl_t::DropDownEditCtrl_t(bool freeText) : freeText_(freeText), list_(freeText) {}

DropDownEditCtrl_t::~DropDownEditCtrl_t() { KillSuggestTimer(); }

void DropDownEditCtrl_t::Attach(pal::gui::Window_t& dialog, std::int32_t id) { Attach(dialog, id, nullptr); }

void DropDownEditCtrl_t::Attach(pal::gui::Window_t& dialog, std::int32_t id, DropDownEditCtrlListener_t* listener)
{
    InitControlMember(dialog, id, *this);
    editId_ = id;
    listener_ = listener;
    list_.Create(GetWindowRect());
    list_.Init(*this);
    attached_ = true;
}

void DropDownEditCtrl_t::SetCurrentValue(const Item_t& value)
{
    value_ = value;
    ShowValueText();
}

void DropDownEditCtrl_t::Notify()
{
    if (listener_) listener_->OnDropDownChange(editId_);
}

void DropDownEditCtrl_t::KillSuggestTimer()
{
    if (timer_ == 0) return;
    KillTimer(timer_);
    timer_ = 0;
}

void DropDownEditCtrl_t::FlushPendingSuggestions()
{
    if (timer_ == 0) return;
    KillSuggestTimer();
    UpdateSuggestions();
}

void DropDownEditCtrl_t::UpdateSuggestions()
{
    const std::string text = GetText();
    if (!text.empty()) {
        FillList(text);
        list_.PopUp();
    } else {
        list_.Hide();
        list_.Items().clear();
        list_.SetCurrentRow(-1);
        value_ = Item_t{};
        OnListCleared();
    }
    Notify();
}

void DropDownEditCtrl_t::ShowValueText()
{
    SetTextSilently(value_.text);
    const auto end = static_cast<std::int32_t>(value_.text.size());
    SetSel(end, end);
}

void DropDownEditCtrl_t::TakeListValue()
{
    if (const auto item = list_.GetCurrentItem())
        value_ = *item;
    else if (freeText_)
        value_ = Item_t{GetText(), GetText(), -1};
}

void DropDownEditCtrl_t::OnChange()
{
    glo::Assert(attached_, "AFX_DropDownEditCtrl", __LINE__);
    if (!IsNotifying()) return;
    KillSuggestTimer();
    SetTimer(kSuggestTimer, kSuggestDelay);
    timer_ = kSuggestTimer;
}

void DropDownEditCtrl_t::OnTimer(std::uint32_t id)
{
    KillTimer(id);
    if (id != kSuggestTimer || timer_ != kSuggestTimer) return;
    timer_ = 0;
    UpdateSuggestions();
}

bool DropDownEditCtrl_t::OnReflectCommand(std::uint32_t code)
{
    if (code == pal::gui::kEnSetFocus) {
        saved_ = value_;
        ShowValueText();
        return false;
    }
    return EditCtrl_t::OnReflectCommand(code);
}

void DropDownEditCtrl_t::OnEditKillFocus()
{
    FlushPendingSuggestions();
    std::string shown = value_.label;
    const std::size_t width = DropDownCodePoints(value_.text);
    const std::size_t have = DropDownCodePoints(shown);
    if (have < width) shown.append(width - have, ' ');
    SetTextSilently(shown);
}

void DropDownEditCtrl_t::OnClose()
{
    KillSuggestTimer();
    EditCtrl_t::OnClose();
}

bool DropDownEditCtrl_t::HandleKey(std::uint32_t key)
{
    using namespace pal::gui;
    switch (key) {
    case kVkEscape:
        KillSuggestTimer();
        value_ = saved_;
        ShowValueText();
        list_.Hide();
        Notify();
        return true;
    case kVkTab:
        FlushPendingSuggestions();
        if (list_.IsVisible()) {
            TakeListValue();
            list_.Hide();
            Notify();
        }
        return false;
    case kVkReturn:
        if (!list_.IsVisible()) return false;
        FlushPendingSuggestions();
        if (!list_.AcceptHot()) {
            TakeListValue();
            ShowValueText();
            list_.Hide();
            Notify();
        }
        return true;
    case kVkBack:
        if (!GetText().empty()) return false;
        KillSuggestTimer();
        value_ = Item_t{};
        list_.Hide();
        list_.Items().clear();
        list_.SetCurrentRow(-1);
        Notify();
        return false;
    case kVkPrior: case kVkNext: case kVkUp: case kVkDown: {
        FlushPendingSuggestions();
        if (list_.IsVisible()) {
            if (const auto item = list_.MoveSelection(key)) {
                value_ = *item;
                ShowValueText();
                return true;
            }
        }
        return key == kVkUp || key == kVkDown;
    }
    default:
        return false;
    }
}

bool DropDownEditCtrl_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    using namespace pal::gui;
    preTranslated_ = 0;
    if (!list_.IsVisible() || (key.key != kVkTab && key.key != kVkReturn && key.key != kVkEscape)) return false;
    preTranslated_ = key.key;
    return HandleKey(key.key);
}

bool DropDownEditCtrl_t::OnKeyDown(const pal::gui::KeyInput_t& key)
{
    // A key the pre-translation already offered is not handled twice.
    const bool offered = preTranslated_ == key.key;
    preTranslated_ = 0;
    if (offered) return false;
    return HandleKey(key.key);
}

bool DropDownEditCtrl_t::OnMouseWheel(const pal::gui::WheelInput_t& wheel)
{
    if (!list_.IsVisible()) return EditCtrl_t::OnMouseWheel(wheel);
    list_.ScrollBy(0, wheel.delta > 0 ? -1 : 1, wheel.point);
    return true;
}

std::int64_t DropDownEditCtrl_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message != kMsgDropDownClosed) return EditCtrl_t::OnMessage(message);
    glo::Assert(message.wParam == kDropDownChosen || message.wParam == kDropDownClickedOutside, "AFX_DropDownEditCtrl", __LINE__);
    KillSuggestTimer();
    TakeListValue();
    ShowValueText();
    Notify();
    return 1;
}

} // namespace afx
