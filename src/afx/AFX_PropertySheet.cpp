// AFX_PropertySheet.cpp - resizable pages, the embedded sheet and the modal sheet's buttons.
#include "afx/AFX_PropertySheet.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"

#include <QTabBar>
#include <QWidget>

#include <bitset>
#include <cerrno>

namespace afx {

namespace {

// Fits property pages into a sheet that is embedded in a host window, and arranges the buttons of
// a modal sheet. Create records the margins between the sheet and its host; Layout later works out
// the rectangle from them whenever the host's size has changed. A resizable page posts kMsgFitPage
// when it becomes active, and OnMessage answers by giving the active page the sheet's page area
// through FitPage. Until OnInitDialog sets created_, fitting and resizing do nothing.
pal::DialogTemplate_t PageTemplate(std::uint32_t templateId)
{
    // Runs while the base class argument is evaluated, so the toolkit is installed before the
    // template loads and the page is constructed.
    InstallToolkit();
    return pal::gui::LoadDialogTemplate(templateId);
}

} // namespace

PropertyPage_t::PropertyPage_t(std::uint32_t templateId)
    : pal::gui::PropertyPage_t(templateId, PageTemplate(templateId)), templateId_(templateId)
{
}

// --- ResizablePropertyPage_t

ResizablePropertyPage_t::ResizablePropertyPage_t(std::uint32_t templateId, pal::gui::Window_t* notify)
    : PropertyPage_t(templateId), notify_(notify)
{
    SetParentWindow(this);
}

bool ResizablePropertyPage_t::OnInitDialog()
{
    const bool result = PropertyPage_t::OnInitDialog();
    ModifyStyle(0, pal::gui::kWsClipChildren);
    return result;
}

bool ResizablePropertyPage_t::OnSetActive()
{
    // One message for each activation: OnKillActive clears the flag again. The message is posted,
    // not sent, so the fitting waits until activation has finished. With neither a notify window
    // nor a sheet to post to, activation throws.
    if (!notified_) {
        notified_ = true;
        pal::gui::Window_t* target = notify_ ? notify_ : static_cast<pal::gui::Window_t*>(GetSheet());
        if (!target || !pal::gui::Window_t::Post(target->Id(), kMsgFitPage))
            throw win::Error_t(__FILE__, __LINE__, EINVAL);
    }
    return true;
}

bool ResizablePropertyPage_t::OnKillActive()
{
    notified_ = false;
    return true;
}

// --- ModelessPropertySheet_t

ModelessPropertySheet_t::ModelessPropertySheet_t(std::string title, std::int32_t startPage, pal::gui::Window_t* parent)
    : pal::gui::PropertySheet_t(std::move(title), parent, startPage)
{
}

bool ModelessPropertySheet_t::CreateOver(pal::gui::Window_t* host, std::uint32_t style, std::uint32_t exStyle, std::int32_t placeholderId, int verticalMode)
{
    glo::Assert(host != nullptr, __FILE__, __LINE__);
    placeholder_ = placeholderId;
    pal::gui::Window_t& placeholder = afx::GetDlgItem(*host, placeholderId);
    placeholder.Show(false);
    return Create(host, style, exStyle, placeholder.GetRectInParent(), verticalMode);
}

bool ModelessPropertySheet_t::Create(pal::gui::Window_t* host, std::uint32_t style, std::uint32_t exStyle, const pal::gui::Rect_t& rect, int verticalMode)
{
    glo::Assert(host != nullptr, __FILE__, __LINE__);
    host_ = host;
    rect_ = rect;
    const pal::gui::Rect_t c = host->GetClientRect();
    // The sum of the left and right margins. In a client 400 wide, a sheet from 10 to 380 gives 10
    // + 20 = 30; at width 500 Layout puts the right edge at 10 + 500 - 30 = 480, again 20 from the
    // border.
    horizontalMargin_ = (rect.left - c.left) + (c.right - rect.right);
    topMargin_.reset();
    bottomMargin_.reset();
    // Mode 0 holds the distance to the top, 1 to the bottom, 2 to both. Any other value sets
    // neither margin, and Layout then fails its assertion.
    if (verticalMode == 0 || verticalMode == 2) topMargin_ = rect.top - c.top;
    if (verticalMode == 1 || verticalMode == 2) bottomMargin_ = c.bottom - rect.bottom;
    if (!pal::gui::PropertySheet_t::Create(*host, rect, style | pal::gui::kWsTabStop | exStyle | pal::gui::kWsExControlParent)) return false;
    return true;
}

bool ModelessPropertySheet_t::OnInitDialog()
{
    // Set before the pages are activated, because FitPage and OnMessage ignore them otherwise.
    created_ = true;
    Layout();
    // Every page once, from the last to the first, so that all of them exist; then the start page.
    for (std::int32_t i = GetPageCount() - 1; i >= 0; --i) SetActivePage(i);
    SetActivePage(GetStartPage() < GetPageCount() ? GetStartPage() : 0);
    return true;
}

void ModelessPropertySheet_t::Layout()
{
    glo::Assert(host_ != nullptr, __FILE__, __LINE__);
    const pal::gui::Rect_t c = host_->GetClientRect();
    pal::gui::Rect_t r = rect_;
    r.right = r.left + (c.right - c.left) - horizontalMargin_;
    if (topMargin_) {
        const std::int32_t height = r.Height();
        r.top = *topMargin_;
        // With both margins the sheet stretches: top 20 and bottom margin 180 give 20 to 120 in a
        // client 300 high and 20 to 220 in one 400 high. With the top margin alone the height
        // stays.
        r.bottom = bottomMargin_ ? c.bottom - *bottomMargin_ - c.top : r.top + height;
    } else {
        glo::Assert(bottomMargin_.has_value(), __FILE__, __LINE__);
        // The height is taken from the last rectangle and kept, so the sheet moves with the bottom
        // edge: from 20 to 120 in a client 300 high it goes to 120 to 220 at 400.
        const std::int32_t height = r.Height();
        r.bottom = c.bottom - (*bottomMargin_ + c.top);
        r.top = r.bottom - height;
    }
    rect_ = r;
    MoveWindow(r, false);
    if (placeholder_) {
        if (pal::gui::Window_t* p = host_->GetDlgItem(*placeholder_); p && p->GetWidget() && GetWidget()) GetWidget()->stackUnder(p->GetWidget());
    }
    glo::Assert(GetTabControl() != nullptr, __FILE__, __LINE__);
    LayoutTabs({0, 0, r.Width(), r.Height()});
    Invalidate(true);
}

void ModelessPropertySheet_t::FitPage(std::int32_t index)
{
    if (!created_) return;
    glo::Assert(GetTabControl() != nullptr, __FILE__, __LINE__);
    // The page must be a resizable one, so ResizeAll and ResizeActive need that of the pages they
    // reach; OnMessage tests for it first.
    auto* page = dynamic_cast<ResizablePropertyPage_t*>(GetPage(index));
    glo::Assert(page != nullptr, __FILE__, __LINE__);
    if (!page->HasWindow()) return;
    const pal::gui::Rect_t area = GetPageArea();
    page->MoveWindow(area, true);
    // Called directly, so the page's layout does not depend on MoveWindow raising a resize.
    page->OnResize(area.Width(), area.Height());
}

void ModelessPropertySheet_t::OkActivePage()
{
    // Without an active page, or with one of another class, nothing happens.
    if (PropertyPage_t* page = dynamic_cast<PropertyPage_t*>(GetActivePage())) page->OkPage();
}

void ModelessPropertySheet_t::CancelAllPages()
{
    for (std::int32_t i = 0; i < GetPageCount(); ++i) GetPage(i)->CancelPage();
}

void ModelessPropertySheet_t::ResizeActive()
{
    if (!created_) return;
    Layout();
    FitPage(GetActiveIndex());
}

void ModelessPropertySheet_t::ResizeAll()
{
    if (!created_) return;
    Layout();
    for (std::int32_t i = 0; i < GetPageCount(); ++i) FitPage(i);
}

std::int64_t ModelessPropertySheet_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message == kMsgFitPage) {
        // A resizable page posts this when it is shown; another page (the current status page)
        // may be the shown one by the time it arrives, as when the sheet starts on it: that page
        // keeps its own layout.
        if (created_ && dynamic_cast<ResizablePropertyPage_t*>(GetActivePage()) != nullptr) FitPage(GetActiveIndex());
        return 0;
    }
    return pal::gui::PropertySheet_t::OnMessage(message);
}

// --- PropertySheet_t

bool PropertySheet_t::OnInitDialog()
{
    glo::Assert(GetStartPage() >= 0 && GetStartPage() < GetPageCount(), __FILE__, __LINE__);
    SetActivePage(GetStartPage());
    return true;
}

void PropertySheet_t::ArrangeButtons(std::uint32_t mask)
{
    // Only the low four bits count: 1 for OK, 2 for Cancel, 4 for Apply, 8 for Help. All four
    // together keep the arrangement the sheet already has.
    mask %= 16;
    glo::Assert(mask != 0, __FILE__, __LINE__);
    if (mask == 15) return;
    const int n = static_cast<int>(std::bitset<4>(mask).count());
    pal::gui::Window_t* ok = GetDlgItem(pal::gui::kIdOk);
    pal::gui::Window_t* cancel = GetDlgItem(pal::gui::kIdCancel);
    glo::Assert(ok != nullptr, __FILE__, __LINE__);
    glo::Assert(cancel != nullptr, __FILE__, __LINE__);
    const pal::gui::Rect_t okRect = ok->GetRectInParent();
    const pal::gui::Rect_t cancelRect = cancel->GetRectInParent();
    // Measured before any button moves, as the loop below shifts the very buttons these distances
    // come from.
    const std::int32_t spacing = cancelRect.left - okRect.left;
    const std::int32_t gap = cancelRect.left - okRect.right;
    const pal::gui::Rect_t client = GetClientRect();
    // Centres the row. For OK at 10 to 85 and Cancel at 91 to 166, spacing is 81 and gap 6; two
    // buttons in a client 400 wide take 2 * 81 - 6 = 156 and start at 122.
    std::int32_t x = (client.left + client.right - (n * spacing - gap)) / 2;
    const std::int32_t ids[] = {pal::gui::kIdOk, pal::gui::kIdCancel, pal::gui::kIdApply, pal::gui::kIdHelp};
    for (int i = 0; i < 4; ++i) {
        pal::gui::Window_t* button = GetDlgItem(ids[i]);
        glo::Assert(button != nullptr, __FILE__, __LINE__);
        if (mask & (1u << i)) {
            const pal::gui::Rect_t r = button->GetRectInParent();
            button->MoveWindow({x, okRect.top, x + r.Width(), okRect.top + r.Height()}, false);
            button->Show(true);
            // Advances for shown buttons only, so a hidden one leaves no hole in the row.
            x += spacing;
        } else {
            button->Show(false);
        }
    }
}

} // namespace afx
