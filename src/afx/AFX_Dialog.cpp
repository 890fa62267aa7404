// AFX_Dialog.cpp - resizable dialogs, remembered positions, the question dialog and the size grip.
#include "afx/AFX_Dialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "win/WIN_Environment.h"
#include "win/WIN_RegValue.h"

#include <QStatusBar>

#include <algorithm>
#include <mutex>
#include <cstring>

namespace afx {

namespace {

pal::DialogTemplate_t TemplateOf(std::uint32_t templateId)
{
    InstallToolkit();
    return pal::gui::LoadDialogTemplate(templateId);
}

constexpr const char* kPosition = "Position";
constexpr const char* kVisible = "Visible";

void PutInt32(std::int32_t v, std::uint8_t* out)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* in)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

} // namespace

// --- NoRegDialog_t

NoRegDialog_t::NoRegDialog_t(std::uint32_t templateId, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(templateId, TemplateOf(templateId), parent)
{
    SetParentWindow(this);
}

std::int32_t NoRegDialog_t::DoModal()
{
    minimumSize_.reset();
    ApplyMinMaxInfo();
    ClearAnchors();
    positioned_ = false;
    return pal::gui::Dialog_t::DoModal();
}

bool NoRegDialog_t::IsResizable() const noexcept { return (GetStyle() & pal::gui::kWsThickFrame) != 0; }

bool NoRegDialog_t::OnInitDialog()
{
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    ModifyStyle(0, pal::gui::kWsClipChildren);
    if (IsResizable()) {
        if (pal::gui::Application_t* app = pal::gui::Application_t::Instance())
            if (pal::gui::Window_t* main = pal::gui::Window_t::FromId(app->GetMainWindow()); main && main->GetWidget() && GetWidget())
                GetWidget()->setWindowIcon(main->GetWidget()->windowIcon());
    }
    return result;
}

void NoRegDialog_t::OnSize(std::int32_t width, std::int32_t height)
{
    pal::gui::Dialog_t::OnSize(width, height);
    OnResize(width, height);
}

void NoRegDialog_t::OnGetMinMaxInfo(pal::gui::MinMaxInfo_t& info)
{
    if (minimumSize_) info.minTrackSize = *minimumSize_;
}

void NoRegDialog_t::RememberMinimumSize()
{
    const pal::gui::Rect_t r = GetWindowRect();
    minimumSize_ = pal::gui::Size_t{r.Width(), r.Height()};
    ApplyMinMaxInfo();
}

// --- Dialog_t

Dialog_t::Dialog_t(std::uint32_t templateId, const win::RegKey_t& parentKey, const std::string& name, pal::gui::Window_t* parent)
    : NoRegDialog_t(templateId, parent), key_(parentKey, name, win::RegKey_t::KeyCreator_t())
{
}

Dialog_t::Dialog_t(std::uint32_t templateId, pal::gui::Window_t* parent)
    : NoRegDialog_t(templateId, parent), key_(win::AppSettingsKey())
{
}

std::optional<pal::gui::Rect_t> Dialog_t::ReadPosition() const
{
    std::optional<pal::RegData_t> data;
    try {
        data = key_.TryQueryValue(kPosition);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!data || data->type != win::kRegBinary || data->bytes.size() != 16) return std::nullopt;
    const auto* b = reinterpret_cast<const std::uint8_t*>(data->bytes.data());
    return pal::gui::Rect_t{GetInt32(b), GetInt32(b + 4), GetInt32(b + 8), GetInt32(b + 12)};
}

void Dialog_t::WritePosition(const pal::gui::Rect_t& r) const
{
    std::uint8_t bytes[16];
    PutInt32(r.left, bytes);
    PutInt32(r.top, bytes + 4);
    PutInt32(r.right, bytes + 8);
    PutInt32(r.bottom, bytes + 12);
    key_.SetValue(kPosition, win::kRegBinary, bytes, sizeof bytes);
}

void Dialog_t::RestorePosition()
{
    const std::optional<pal::gui::Rect_t> stored = ReadPosition();
    if (stored && stored->right != stored->left) {
        const pal::gui::Rect_t p = *stored;
        const win::Rect_t d = win::GetVirtualScreenRect();
        if (d.right >= p.left && d.bottom >= p.top && p.right >= d.left && p.bottom >= d.top) {
            pal::gui::Rect_t target = p;
            const pal::gui::Rect_t current = GetWindowRect();
            if (const auto& minimum = GetMinimumSize()) {
                target.right = p.left + std::max(p.Width(), minimum->cx);
                target.bottom = p.top + std::max(p.Height(), minimum->cy);
            } else if (!IsResizable()) {
                target.right = p.left + current.Width();
                target.bottom = p.top + current.Height();
            }
            MoveWindow(target, true);
            SetPositioned(true);
            return;
        }
    }
    WritePosition(GetWindowRect());
    SetPositioned(true);
}

void Dialog_t::SavePosition()
{
    if (IsPositioned() && HasWindow()) WritePosition(GetWindowRect());
}

// --- ModelessDialog_t

ModelessDialog_t::ModelessDialog_t(std::uint32_t templateId, const win::RegKey_t& parentKey, const std::string& name)
    : Dialog_t(templateId, parentKey, name, nullptr)
{
}

void ModelessDialog_t::WriteVisible(std::int32_t visible) const
{
    win::RegValue_t<std::int32_t>(GetKey(), kVisible, glo::Optional_t<std::int32_t>(0)).Set(visible);
}

void ModelessDialog_t::RestorePosition()
{
    Dialog_t::RestorePosition();
    std::optional<pal::RegData_t> data;
    try {
        data = GetKey().TryQueryValue(kVisible);
    } catch (const std::exception&) {
    }
    if (data && data->type == win::kRegBinary && data->bytes.size() == 4)
        Show(GetInt32(reinterpret_cast<const std::uint8_t*>(data->bytes.data())) != 0);
}

void ModelessDialog_t::SavePosition()
{
    if (!IsPositioned() || !HasWindow()) return;
    WritePosition(GetWindowRect());
    WriteVisible(IsVisible() ? 1 : 0);
}

void ModelessDialog_t::OnCancel()
{
    Show(false);
    WriteVisible(0);
    SavePosition();
    Dialog_t::OnCancel();
}

namespace {
std::mutex g_acceleratorMutex;
std::shared_ptr<const pal::gui::AcceleratorTable_t> g_accelerators;
} // namespace

void ModelessDialog_t::SetAccelerators(std::shared_ptr<const pal::gui::AcceleratorTable_t> table)
{
    std::lock_guard<std::mutex> lock(g_acceleratorMutex);
    g_accelerators = std::move(table);
}

bool ModelessDialog_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    std::shared_ptr<const pal::gui::AcceleratorTable_t> table;
    {
        std::lock_guard<std::mutex> lock(g_acceleratorMutex);
        table = g_accelerators;
    }
    pal::gui::Application_t* app = pal::gui::Application_t::Instance();
    if (table && app && pal::gui::Window_t::FromId(app->GetMainWindow())) {
        if (const auto command = table->Translate(key)) {
            pal::gui::Window_t::Send(app->GetMainWindow(), pal::gui::Message_t{pal::gui::kMsgCommand, *command & 0xFFFF, 0, nullptr});
            return true;
        }
    }
    return Dialog_t::PreTranslateKey(key);
}

void ModelessDialog_t::OnActivateApp(bool active)
{
    if (!active && IsPositioned() && HasWindow()) WritePosition(GetWindowRect());
}

// --- GenericQueryDialog_t

GenericQueryDialog_t::GenericQueryDialog_t(std::string question, std::string caption, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(4140, TemplateOf(4140), parent), question_(std::move(question)), caption_(std::move(caption))
{
}

bool GenericQueryDialog_t::OnInitDialog()
{
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    SetText(caption_);
    return result;
}

void GenericQueryDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx) { pal::gui::DDX_Text(dx, 4114, question_); }

bool GenericQueryDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (code == pal::gui::kBnClicked && (sourceId == pal::gui::kIdYes || sourceId == pal::gui::kIdNo || sourceId == 4115 || sourceId == 4116)) {
        EndDialog(sourceId);
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

// --- the checked radio button

std::int32_t GetCheckedRadioButton(const pal::gui::Dialog_t& dialog, std::int32_t firstId)
{
    auto* first = dynamic_cast<pal::gui::Button_t*>(dialog.Item(firstId));
    glo::Assert(first != nullptr, __FILE__, __LINE__);
    if (first->GetCheck() == pal::gui::kBstChecked) return firstId;
    pal::gui::Window_t* item = first;
    for (;;) {
        item = dialog.GetNextGroupItem(item->GetControlId());
        glo::Assert(item != nullptr, __FILE__, __LINE__);
        if (item == first) throw glo::Assert_t(__FILE__, __LINE__);
        if (auto* b = dynamic_cast<pal::gui::Button_t*>(item); b && b->GetCheck() == pal::gui::kBstChecked) return item->GetControlId();
    }
}

// --- SizeGrip_t

void SizeGrip_t::Create(pal::gui::Window_t& dialog)
{
    if (HasWindow() || !dialog.GetWidget()) return;
    auto* bar = new QStatusBar(dialog.GetWidget());
    bar->setSizeGripEnabled(true);
    bar->setStyleSheet("QStatusBar { border: none; background: transparent; }");
    bar->setProperty("palControlId", 0xFFFF);
    bar->show();
    Attach(bar);
    ModifyStyle(0, pal::gui::kWsChild | pal::gui::kWsVisible | pal::gui::kWsClipSiblings);
    Reposition();
}

void SizeGrip_t::Reposition()
{
    pal::gui::Window_t* parent = GetParent();
    glo::Assert(parent != nullptr, __FILE__, __LINE__);
    const pal::gui::Rect_t c = parent->GetClientRect();
    const int height = GetWidget()->sizeHint().height();
    MoveWindow({0, c.bottom - height, c.right, c.bottom}, true);
    GetWidget()->raise();
    GetWidget()->repaint();
}

} // namespace afx
