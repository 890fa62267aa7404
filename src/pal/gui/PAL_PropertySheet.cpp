// PAL_PropertySheet.cpp - property pages and tabbed property sheets.
#include "pal/gui/PAL_PropertySheet.h"

#include "pal/gui/PAL_Application.h"

#include "pal/gui/PAL_WindowBridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTabBar>

#include <algorithm>

namespace pal::gui {

namespace {

// Runs a set of dialog pages under one tab control, either as a modal window with its own event
// loop (DoModal) or as a child of a host window (Create). SetActivePage() creates a page's window
// when the page is first shown, which is why other methods test HasWindow() before using a page.
// Tab changes arrive in OnNotify() and button clicks in OnCommand(), where OK and Apply first ask
// the active page through OnKillActive() and then run ApplyAll(). The sheet holds plain pointers
// to its pages, so they must outlive it.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// Forces the styles a page needs to sit inside the sheet, whatever its template asks for.
DialogTemplate_t AsPage(DialogTemplate_t t)
{
    t.style |= kStyleChild | kStyleNoCaption;
    t.style &= ~static_cast<std::uint32_t>(kStylePopup);
    return t;
}

} // namespace

// --- pages

PropertyPage_t::PropertyPage_t(std::uint32_t templateId, DialogTemplate_t dialogTemplate)
    : Dialog_t(templateId, AsPage(std::move(dialogTemplate)))
{
}

void PropertyPage_t::SetModified(bool modified)
{
    modified_ = modified;
    if (sheet_) sheet_->PageModified();
}

bool PropertyPage_t::OnSetActive() { return true; }

// A false result keeps the page active: it stops a tab change as well as OK and Apply.
bool PropertyPage_t::OnKillActive() { return UpdateData(true); }

bool PropertyPage_t::OnApply()
{
    OnOK();
    modified_ = false;
    return true;
}

// --- sheets

struct PropertySheet_t::Loop_t {
    QEventLoop loop;
};

PropertySheet_t::PropertySheet_t(std::string title, Window_t* parent, std::int32_t startPage)
    : title_(std::move(title)), parent_(parent), startPage_(startPage)
{
}

// Page windows go before the sheet's own window. Clearing sheet_ keeps a page that lives on from
// reporting to a sheet that is gone.
PropertySheet_t::~PropertySheet_t()
{
    for (PropertyPage_t* p : pages_) {
        p->Destroy();
        p->sheet_ = nullptr;
    }
    Destroy();
}

void PropertySheet_t::AddPage(PropertyPage_t& page)
{
    page.sheet_ = this;
    pages_.push_back(&page);
    // Before the window exists only the list grows; Create() and DoModal() make the tabs from it
    // later.
    if (tab_ && tab_->HasWindow()) tab_->InsertItem(GetPageCount() - 1, page.GetTitle());
}

PropertyPage_t* PropertySheet_t::GetPage(std::int32_t index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

Rect_t PropertySheet_t::GetPageArea() const
{
    if (!tab_ || !tab_->HasWindow()) return {};
    return tab_->AdjustRect(false, tab_->GetRectInParent());
}

void PropertySheet_t::LayoutTabs(const Rect_t& tabRect)
{
    if (!tab_ || !tab_->HasWindow()) return;
    tab_->MoveWindow(tabRect);
    if (QTabBar* bar = tab_->Bar()) bar->setGeometry(0, 0, tabRect.Width(), bar->sizeHint().height());
    // The page moves last because its area is worked out from the tab control's new position.
    if (PropertyPage_t* page = GetActivePage(); page && page->HasWindow()) page->MoveWindow(GetPageArea());
}

bool PropertySheet_t::SetActivePage(std::int32_t index)
{
    PropertyPage_t* next = GetPage(index);
    if (!next || !HasWindow()) return false;
    if (index == active_ && next->HasWindow()) return true;
    if (PropertyPage_t* current = GetActivePage(); current && current->HasWindow()) {
        if (!current->OnKillActive()) {
            // After a click the tab control already shows the new tab, so a refusal has to put the
            // selection back.
            if (tab_) tab_->SetCurSel(active_);
            return false;
        }
        current->Show(false);
    }
    active_ = index;
    if (!next->HasWindow()) {
        next->CreateModeless(this);
        if (!next->HasWindow()) return false;
    }
    next->MoveWindow(GetPageArea());
    next->Show(true);
    if (tab_) tab_->SetCurSel(index);
    next->OnSetActive();
    return true;
}

bool PropertySheet_t::Create(Window_t& host, const Rect_t& rect, std::uint32_t style)
{
    if (HasWindow()) return false;
    if (!Window_t::Create(&host, rect, style | kWsChild | kWsClipChildren)) return false;
    modal_ = false;
    tab_ = std::make_unique<TabControl_t>();
    tab_->Create(*this, {0, 0, rect.Width(), rect.Height()}, 0x3020);
    for (std::int32_t i = 0; i < GetPageCount(); ++i) tab_->InsertItem(i, GetPage(i)->GetTitle());
    OnInitDialog();
    return true;
}

std::int32_t PropertySheet_t::DoModal()
{
    if (HasWindow()) return -1;
    ended_ = false;
    modal_ = true;
    Rect_t page{0, 0, 0, 0};
    // Takes the largest width and the largest height, possibly from different pages, so that every
    // page fits.
    for (PropertyPage_t* p : pages_) {
        const Rect_t r = MapDialogRect({0, 0, p->GetTemplate().width, p->GetTemplate().height});
        page.right = std::max(page.right, r.right);
        page.bottom = std::max(page.bottom, r.bottom);
    }
    tab_ = std::make_unique<TabControl_t>();
    // Measure the tab band first with a throw-away rectangle.
    const int tabBand = 24;
    // For pages of 400 by 200 the tab rectangle is {7, 7, 415, 239} and the client area 422 by
    // 276, which leaves room for the button row.
    const Rect_t tabRect{kMargin, kMargin, kMargin + page.right + 8, kMargin + tabBand + 4 + page.bottom + 4};
    const Rect_t client{0, 0, tabRect.right + kMargin, tabRect.bottom + kMargin + kButtonHeight + kMargin};
    Rect_t at = client;
    if (Window_t* owner = parent_) {
        const Rect_t o = owner->GetWindowRect();
        // Centres the sheet on its owner: an owner from 100 to 900 and a width of 422 give a left
        // edge of 289.
        at = client.Offset((o.left + o.right - client.Width()) / 2, (o.top + o.bottom - client.Height()) / 2);
    }
    if (!Window_t::Create(parent_, at, kWsPopup | kWsCaption | kWsSysMenu)) return -1;
    GetWidget()->setWindowTitle(QString::fromStdString(title_));
    GetWidget()->setWindowModality(Qt::ApplicationModal);
    tab_->Create(*this, tabRect, 0x3020);
    for (std::int32_t i = 0; i < GetPageCount(); ++i) tab_->InsertItem(i, GetPage(i)->GetTitle());
    struct ButtonDef_t { std::int32_t id; const char* text; };
    const ButtonDef_t defs[] = {{kIdOk, "OK"}, {kIdCancel, "Cancel"}, {kIdApply, "&Apply"}, {kIdHelp, "Help"}};
    buttons_.clear();
    for (const ButtonDef_t& d : defs) {
        auto b = std::make_unique<Button_t>();
        b->Create(*this, Button_t::Kind_t::kPush, d.text, {0, 0, kButtonWidth, kButtonHeight}, d.id);
        buttons_.push_back(std::move(b));
    }
    LayoutButtons();
    if (Window_t* apply = GetDlgItem(kIdApply)) apply->Enable(false);
    if (Window_t* help = GetDlgItem(kIdHelp)) help->Show(false);
    QPointer<QWidget> guard(GetWidget());
    OnInitDialog();
    bool failed = false;
    // Page code run by OnInitDialog() may already have destroyed the window or called EndDialog().
    // With no loop yet to leave, ended_ is what keeps one from starting.
    if (guard && !ended_) {
        GetWidget()->show();
        Loop_t loop;
        loop_ = &loop;
        const LoopScope_t scope(loop.loop);
        loop.loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
        failed = scope.Failed();
    }
    for (PropertyPage_t* p : pages_) p->Destroy();
    buttons_.clear();
    tab_.reset();
    Destroy();
    modal_ = false;
    active_ = -1;
    // Thrown only after the windows are gone and the state is reset, so that a failure leaves
    // nothing of the sheet open.
    if (failed) throw HandlerFailed_t();
    return result_;
}

void PropertySheet_t::LayoutButtons()
{
    const Rect_t c = GetClientRect();
    // Aligns the row to the right: a client width of 422 puts the first button at 97 and the end
    // of the fourth at 415. The hidden Help button keeps its place.
    int x = c.right - kMargin - 4 * kButtonWidth - 3 * kButtonGap;
    const int y = c.bottom - kMargin - kButtonHeight;
    for (auto& b : buttons_) {
        b->MoveWindow({x, y, x + kButtonWidth, y + kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
}

bool PropertySheet_t::OnInitDialog()
{
    // A start page out of range falls back to the first.
    const std::int32_t start = startPage_ >= 0 && startPage_ < GetPageCount() ? startPage_ : 0;
    SetActivePage(start);
    return true;
}

// Only hides the window and ends the loop; DoModal() destroys it once exec() has returned, so the
// handler that called this still has a live window.
void PropertySheet_t::EndDialog(std::int32_t result)
{
    result_ = result;
    ended_ = true;
    if (loop_) {
        loop_->loop.exit(0);
        if (GetWidget()) GetWidget()->hide();
    }
}

bool PropertySheet_t::ApplyAll()
{
    // Pages never opened have no window and are skipped. The first refusal ends the pass, but
    // pages before it have already been applied.
    for (PropertyPage_t* p : pages_)
        if (p->HasWindow() && !p->OnApply()) return false;
    for (PropertyPage_t* p : pages_) p->modified_ = false;
    PageModified();
    return true;
}

void PropertySheet_t::PageModified()
{
    bool any = false;
    for (PropertyPage_t* p : pages_) any = any || p->IsModified();
    if (Window_t* apply = GetDlgItem(kIdApply)) apply->Enable(any);
}

bool PropertySheet_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (code != kBnClicked) return false;
    switch (sourceId) {
    case kIdOk: {
        PropertyPage_t* active = GetActivePage();
        // A refusal still returns true, since the click was handled; the sheet just stays open.
        if (active && active->HasWindow() && !active->OnKillActive()) return true;
        if (ApplyAll()) EndDialog(kIdOk);
        return true;
    }
    case kIdCancel:
        for (PropertyPage_t* p : pages_)
            if (p->HasWindow()) p->CancelPage();
        EndDialog(kIdCancel);
        return true;
    case kIdApply: {
        PropertyPage_t* active = GetActivePage();
        if (active && active->HasWindow() && !active->OnKillActive()) return true;
        ApplyAll();
        return true;
    }
    default:
        return false;
    }
}

bool PropertySheet_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t)
{
    if (code == kTcnSelChange && tab_ && sourceId == tab_->GetControlId()) {
        SetActivePage(tab_->GetCurSel());
        return true;
    }
    return false;
}

// The sheet does not follow a new size by itself; LayoutTabs() has to be called for that.
void PropertySheet_t::OnSize(std::int32_t, std::int32_t) {}

void PropertySheet_t::OnClose()
{
    // Closing a modal sheet counts as Cancel, so that open pages get CancelPage() and the loop
    // ends.
    if (modal_) OnCommand(kIdCancel, kBnClicked);
    else Destroy();
}

bool PropertySheet_t::PreTranslateKey(const KeyInput_t& key)
{
    if (!modal_) return false;
    if (key.key == kVkEscape) {
        OnCommand(kIdCancel, kBnClicked);
        return true;
    }
    if (key.key == kVkReturn && !key.control && !key.shift) {
        // Enter presses the focused button, so on Cancel it cancels; with the focus elsewhere it
        // means OK. With Ctrl or Shift held the key is left unhandled here.
        if (auto* b = qobject_cast<QAbstractButton*>(GetWidget()->window()->focusWidget())) {
            b->click();
            return true;
        }
        OnCommand(kIdOk, kBnClicked);
        return true;
    }
    return false;
}

} // namespace pal::gui
