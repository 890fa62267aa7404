// AFX_ImageSelector.cpp - the image selector field and its drop-down grid.
#include "afx/AFX_ImageSelector.h"

#include "gdi/GDI_Bitmap.h"
#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Font.h"
#include "glo/GLO_Exception.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>

namespace afx {

using pal::gui::GetSysColor;
using pal::gui::GetSystemMetric;
using pal::gui::Point_t;
using pal::gui::Rect_t;
using pal::gui::SysColor_t;
using pal::gui::SysMetric_t;

namespace {

void PauseImageGrid(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// No list gives a zero size, an empty list its nominal image size, and otherwise the first image
// stands for the rest.
pal::gui::Size_t FirstImageSize(const std::shared_ptr<const pal::gui::ImageList_t>& images)
{
    if (!images || images->GetCount() == 0) return images ? images->GetImageSize() : pal::gui::Size_t{};
    const QImage& first = images->Get(0);
    return {first.width(), first.height()};
}

// Relies on End, Home, Left, Up, Right and Down having consecutive key codes in this order. Page
// Up and Page Down lie below End and are not grid keys.
bool IsGridKey(std::uint32_t key) { return key >= pal::gui::kVkEnd && key <= pal::gui::kVkDown; }

} // namespace

// While the grid is shown (the mouse hook of other desktops): a press outside the grid and its
// selector closes the grid and goes nowhere else; a release tells the selector its button is
// up; moves outside the grid are kept from the windows below and drive the grid's dragging.
class ImageGridWatch_t : public QObject {
public:
    // The grid owns this object through watch_, so the reference outlives the filter.
    explicit ImageGridWatch_t(ImageSelectorDropDown_t& grid) : grid_(grid) {}

protected:
    // Hooked into the application while the grid is shown. What happens on the grid itself is
    // passed through and reaches ImageSelectorDropDown_t::OnMouse, which leads to the same
    // OnDragMove and OnButtonUpAt.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease &&
            t != QEvent::MouseMove && t != QEvent::NonClientAreaMouseButtonPress)
            return false;
        // Input reaches a window before its widgets; the widget sends of tests come directly.
        auto* window = qobject_cast<QWindow*>(object);
        auto* widget = qobject_cast<QWidget*>(object);
        QWidget* mine = grid_.GetWidget();
        if ((!window && !widget) || !mine || !grid_.IsVisible()) return false;
        // A native window is compared directly; a widget also counts as the grid's when it is a
        // child, such as the scroll bar.
        if (window ? window == mine->windowHandle() : (widget == mine || mine->isAncestorOf(widget))) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF g = mouse->globalPosition();
        const Point_t screen{static_cast<std::int32_t>(g.x()), static_cast<std::int32_t>(g.y())};
        switch (t) {
        case QEvent::MouseButtonRelease:
            grid_.OnButtonUpAt(screen);
            // Not swallowed, so the widget that got the press also gets its release.
            return false;
        case QEvent::MouseMove:
            grid_.OnDragMove(screen, (mouse->buttons() & Qt::LeftButton) != 0);
            return true;
        default:
            if (mouse->button() != Qt::LeftButton) return false;
            // Without this the press would close the grid here and then reach
            // ImageSelector_t::OnMouse, which would find it hidden and open it again.
            if (grid_.owner_ && grid_.owner_->GetWindowRect().Contains(screen)) return false;  // the selector's own toggle
            grid_.OnClickOutside();
            return true;
        }
    }

private:
    ImageSelectorDropDown_t& grid_;
};

// Tooltips of the grid's cells with the images' names.
class ImageGridTips_t : public QObject {
public:
    explicit ImageGridTips_t(ImageSelectorDropDown_t& grid) : grid_(grid) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        std::int32_t id = 0;
        std::string text;
        // GetToolTip also succeeds for a cell without a name; the empty text then hides any tip
        // still showing.
        if (grid_.GetToolTip({help->pos().x(), help->pos().y()}, id, text) && !text.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), grid_.GetWidget());
        else
            QToolTip::hideText();
        return true;
    }

private:
    ImageSelectorDropDown_t& grid_;
};

// --- a group

ImageSelectorGroup_t::ImageSelectorGroup_t(std::shared_ptr<const pal::gui::ImageList_t> images, std::string title,
                                           std::vector<ImageIndex_t> entries, std::int32_t titleHeight)
    : title_(std::move(title)), entries_(std::move(entries)), titleHeight_(titleHeight)
{
    Measure(std::move(images));
}

// Each image has 3 pixels of room on every side, hence the 6; Paint draws at an offset of 3. Title
// and image lines share one height, so it may not fall below the title's: images of 32 by 32 with
// a title height of 16 give cells of 38 by 38.
void ImageSelectorGroup_t::Measure(std::shared_ptr<const pal::gui::ImageList_t> images)
{
    images_ = std::move(images);
    const pal::gui::Size_t size = FirstImageSize(images_);
    cellWidth_ = size.cx + 6;
    cellHeight_ = std::max(titleHeight_, size.cy + 6);
}

// Rounds the image lines up and adds one for the title: kColumns + 1 entries take 2 + 1 = 3 lines,
// an empty group takes 1.
std::int32_t ImageSelectorGroup_t::GetLines() const noexcept { return (GetCount() + kColumns - 1) / kColumns + 1; }

const ImageIndex_t* ImageSelectorGroup_t::At(std::int32_t line, std::int32_t column) const
{
    if (line < 1 || column < 0 || column >= kColumns) return nullptr;
    const std::int32_t k = (line - 1) * kColumns + column;
    return k < GetCount() ? &entries_[static_cast<std::size_t>(k)] : nullptr;
}

void ImageSelectorGroup_t::Place(std::int32_t k, std::int32_t& line, std::int32_t& column)
{
    line = 1 + k / kColumns;
    column = k % kColumns;
}

// Left and Right stay in their line and wrap round. In a last line that is not full, Left from
// column 0 goes to the last entry and Right from the last entry goes back to column 0. Up and Down
// are handled by the grid, since they can cross into other groups.
void ImageSelectorGroup_t::MoveInside(std::uint32_t key, std::int32_t& line, std::int32_t& column) const
{
    using namespace pal::gui;
    glo::Assert(IsGridKey(key), "AFX_ImageSelectorGroup", __LINE__);
    switch (key) {
    case kVkLeft:
        column = column == 0 ? kColumns - 1 : column - 1;
        if (!At(line, column)) Place(GetCount() - 1, line, column);
        break;
    case kVkRight:
        column = column == kColumns - 1 ? 0 : column + 1;
        if (!At(line, column)) column = 0;
        break;
    default:
        break;
    }
}

// Empties the painted rectangle and the cells, so that HitTest and CellCentre do not find a group
// that has been scrolled out of view.
void ImageSelectorGroup_t::MarkNotPainted()
{
    painted_ = {};
    firstDrawn_ = 0;
    linesDrawn_ = 0;
    cells_.clear();
}

// Besides drawing, records where the group and its cells ended up; HitTest, CellCentre and the
// tooltips work from this record. The coordinates leave out the grid's border, which OnPaint adds
// through the viewport origin.
void ImageSelectorGroup_t::Paint(pal::gui::Dc_t& dc, std::int32_t top, std::int32_t firstLine, std::int32_t lines,
                                 const GridItem_t& marked, std::int32_t groupIndex)
{
    using namespace pal::gui;
    firstDrawn_ = firstLine;
    linesDrawn_ = lines;
    painted_ = {0, top, GetWidth(), top + lines * cellHeight_};
    cells_.clear();
    for (std::int32_t l = firstLine; l < firstLine + lines; ++l) {
        const std::int32_t y = top + (l - firstLine) * cellHeight_;
        if (l == 0) {
            dc.FillSolidRect({0, y, GetWidth(), y + cellHeight_}, GetSysColor(SysColor_t::kActiveCaption));
            dc.SetTextColor(GetSysColor(SysColor_t::kCaptionText));
            Rect_t text{5, y, GetWidth(), y + cellHeight_};
            dc.DrawText(title_, text, kDtSingleLine | kDtVCenter | kDtEndEllipsis | kDtNoPrefix);
            continue;
        }
        for (std::int32_t c = 0; c < kColumns; ++c) {
            const ImageIndex_t* entry = At(l, c);
            // Entries fill a line from the left without gaps, so the first empty place ends it.
            if (!entry) break;
            const Rect_t cell{c * cellWidth_, y, (c + 1) * cellWidth_, y + cellHeight_};
            if (marked.group == groupIndex && marked.line == l && marked.column == c)
                dc.FillSolidRect(cell, GetSysColor(SysColor_t::kHighlight));
            if (images_) images_->Draw(dc, entry->index, {cell.left + 3, cell.top + 3});
            // The key is the entry's position in the group, the same number that Place takes
            // apart.
            cells_[(l - 1) * kColumns + c] = cell;
        }
    }
}

// --- the drop-down grid

ImageSelectorDropDown_t::ImageSelectorDropDown_t() = default;

ImageSelectorDropDown_t::~ImageSelectorDropDown_t()
{
    // The filter refers to this grid and is unhooked before the window is destroyed. qApp is null
    // when the application object has already gone.
    if (watch_ && qApp) qApp->removeEventFilter(watch_.get());
    Destroy();
}

// The rectangle is provisional, as Show computes the real one. Returns false when the window
// cannot be created.
bool ImageSelectorDropDown_t::Create(const Rect_t& selectorScreenRect)
{
    using namespace pal::gui;
    const Rect_t r{selectorScreenRect.left, selectorScreenRect.bottom, selectorScreenRect.right,
                   selectorScreenRect.bottom + selectorScreenRect.Height()};
    if (!Window_t::Create(nullptr, r, kWsPopup | kWsClipSiblings | kWsBorder | kWsVScroll | kWsExToolWindow | kWsExTopmost, kDropDownId))
        return false;
    QWidget* w = GetWidget();
    // Never activated: the keyboard stays with the selector.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    w->setObjectName(kClassName);
    for (QWidget* child : w->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    auto* tips = new ImageGridTips_t(*this);
    // The widget becomes the parent and deletes the filter along with itself.
    tips->setParent(w);
    w->installEventFilter(tips);
    return true;
}

// Has to run before AddGroup, which hands titleHeight_ to every new group. The owner is kept as a
// plain pointer.
void ImageSelectorDropDown_t::SetOwner(ImageSelector_t& owner)
{
    owner_ = &owner;
    first_ = 0;
    UpdateScrollBar();
    pal::gui::Dc_t measure;
    pal::gui::Bitmap_t one(1, 1);
    measure.SelectBitmap(&one);
    measure.SelectFont(gdi::GetDefaultGuiFont());
    titleHeight_ = std::max(1, measure.GetTextExtent("Hg").cy);
}

// Keeps the totals in step with the groups: the line count for scrolling, the widest and tallest
// measures for the window size.
void ImageSelectorDropDown_t::AddGroup(std::shared_ptr<const pal::gui::ImageList_t> images, const std::string& title,
                                       const std::vector<ImageIndex_t>& entries)
{
    groups_.emplace_back(std::move(images), title, entries, titleHeight_);
    const ImageSelectorGroup_t& g = groups_.back();
    totalLines_ += g.GetLines();
    widest_ = std::max(widest_, g.GetWidth());
    tallest_ = std::max(tallest_, g.GetCellHeight());
    largestCount_ = std::max(largestCount_, g.GetCount());
}

// Only the sizes are worked out again. Line counts depend on the number of entries, which new
// images do not change.
void ImageSelectorDropDown_t::MeasureGroups(std::shared_ptr<const pal::gui::ImageList_t> images)
{
    widest_ = tallest_ = 0;
    for (ImageSelectorGroup_t& g : groups_) {
        g.Measure(images);
        widest_ = std::max(widest_, g.GetWidth());
        tallest_ = std::max(tallest_, g.GetCellHeight());
    }
}

// Title lines are included, so adding an item's line gives its position counted from the top of
// the grid.
std::int32_t ImageSelectorDropDown_t::LinesBefore(std::int32_t group) const
{
    std::int32_t lines = 0;
    for (std::int32_t g = 0; g < group; ++g) lines += groups_[static_cast<std::size_t>(g)].GetLines();
    return lines;
}

// The height uses the tallest cell for every line, so groups of smaller cells may leave room at
// the bottom. With cells of 38, 5 visible lines and a border of 1 it is 38 * 5 + 2 = 192.
void ImageSelectorDropDown_t::Show(std::int32_t selectedIndex)
{
    if (!owner_ || groups_.empty()) return;
    visible_ = std::min(totalLines_, kMaxVisibleLines);
    const Rect_t s = owner_->GetWindowRect();
    const std::int32_t bx = GetSystemMetric(SysMetric_t::kCxBorder), by = GetSystemMetric(SysMetric_t::kCyBorder);
    MoveWindow({s.left, s.bottom, s.left + widest_ + GetSystemMetric(SysMetric_t::kCxVScroll) + 2 * bx,
                s.bottom + tallest_ * visible_ + 2 * by},
               false);
    mouseMoved_ = false;
    hot_ = {};
    // Comes after MoveWindow, because UpdateScrollBar works out the page from the client height.
    MarkImage(selectedIndex);
    Invalidate(false);
    if (!IsVisible()) Window_t::Show(true);
    UpdateNow();
}

void ImageSelectorDropDown_t::Hide()
{
    // Ends a running drag scroll, which would otherwise go on ticking behind the hidden grid.
    KillTimer(1);
    timer_ = 0;
    if (HasWindow() && IsVisible()) Window_t::Show(false);
}

void ImageSelectorDropDown_t::OnShowWindow(bool show)
{
    if (show) {
        glo::Assert(!groups_.empty(), "AFX_ImageSelectorDropDown", __LINE__);
        if (!watch_) watch_ = std::make_unique<ImageGridWatch_t>(*this);
        qApp->installEventFilter(watch_.get());
    } else if (watch_) {
        qApp->removeEventFilter(watch_.get());
    }
}

// Marks the first entry with this image, searching the groups in order; a later duplicate is not
// reached. An index found nowhere leaves nothing chosen and the grid at its top.
void ImageSelectorDropDown_t::MarkImage(std::int32_t index)
{
    first_ = 0;
    UpdateScrollBar();
    chosen_ = {};
    for (std::size_t g = 0; g < groups_.size() && !chosen_.IsValid(); ++g) {
        const auto& entries = groups_[g].GetEntries();
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k].index == index) {
                chosen_.group = static_cast<std::int32_t>(g);
                ImageSelectorGroup_t::Place(static_cast<std::int32_t>(k), chosen_.line, chosen_.column);
                break;
            }
    }
    if (chosen_.IsValid()) ScrollIntoView(chosen_, false);
}

std::optional<ImageIndex_t> ImageSelectorDropDown_t::GetChosen() const
{
    if (groups_.empty()) return std::nullopt;
    if (chosen_.group >= 0 && chosen_.group < static_cast<std::int32_t>(groups_.size()))
        if (const ImageIndex_t* e = groups_[static_cast<std::size_t>(chosen_.group)].At(chosen_.line, chosen_.column)) return *e;
    // Nothing is marked, but the owner has had a selection: the first image of the first group
    // stands in. MoveChosen starts from the same cell.
    if (!chosen_.IsValid() && ownerValid_)
        if (const ImageIndex_t* e = groups_[0].At(1, 0)) return *e;
    return std::nullopt;
}

void ImageSelectorDropDown_t::Choose(const GridItem_t& item)
{
    // Set before the owner is told, because its OnMessage reads the choice back through GetChosen.
    chosen_ = item;
    ScrollIntoView(chosen_, false);
    const pal::gui::WindowId_t self = Id();
    if (owner_) Window_t::Send(owner_->Id(), pal::gui::Message_t{kMsgDropDownClosed, kDropDownChosen, kDropDownId, nullptr});
    // The owner may have destroyed the grid while handling the message; then no member may be used
    // any more.
    if (!FromId(self)) return;
    UpdateNow();
    PauseImageGrid(200);
    Hide();
}

// True means that the choice has been made, the owner told and the grid closed. False means that
// nothing happened, because the mouse has not moved over a cell.
bool ImageSelectorDropDown_t::CommitHot()
{
    if (!mouseMoved_ || !hot_.IsValid()) return false;
    Choose(hot_);
    return true;
}

GridItem_t ImageSelectorDropDown_t::MoveUp(GridItem_t at) const
{
    // The lines above an image line in the same group are full, so the same column exists there.
    if (at.line > 1) {
        --at.line;
        return at;
    }
    for (std::int32_t g = at.group - 1; g >= 0; --g) {
        const ImageSelectorGroup_t& group = groups_[static_cast<std::size_t>(g)];
        const std::int32_t last = group.GetLines() - 1;
        // The last line may be too short for the column, but the one before it is full. If the
        // last line has 2 entries, column 5 is found one line higher. The lower limit of 1 keeps
        // off the title and passes over groups without images; a group that lacks the column is
        // skipped for the one before.
        for (std::int32_t line = last; line >= std::max(1, last - 1); --line)
            if (group.At(line, at.column)) return {g, line, at.column};
    }
    return at;
}

// When the next line is too short for the column, the step goes on to the first later group that
// has the column. If there is none, the item stays where it is.
GridItem_t ImageSelectorDropDown_t::MoveDown(GridItem_t at) const
{
    if (groups_[static_cast<std::size_t>(at.group)].At(at.line + 1, at.column)) {
        ++at.line;
        return at;
    }
    for (std::size_t g = static_cast<std::size_t>(at.group) + 1; g < groups_.size(); ++g)
        if (groups_[g].At(1, at.column)) return {static_cast<std::int32_t>(g), 1, at.column};
    return at;
}

std::optional<ImageIndex_t> ImageSelectorDropDown_t::MoveChosen(std::uint32_t key)
{
    using namespace pal::gui;
    glo::Assert(IsGridKey(key), "AFX_ImageSelectorGroup", __LINE__);
    // The keyboard continues from the cell under the mouse. Clearing mouseMoved_ makes OnPaint
    // mark chosen_ again instead of hot_.
    if (mouseMoved_ && hot_.IsValid()) {
        chosen_ = hot_;
        mouseMoved_ = false;
    }
    if (!chosen_.IsValid()) {
        // With nothing marked the key does not move; it merely marks the first image.
        if (ownerValid_ && !groups_.empty()) chosen_ = {0, 1, 0};
    } else {
        switch (key) {
        case kVkEnd: {
            const std::int32_t g = static_cast<std::int32_t>(groups_.size()) - 1;
            chosen_.group = g;
            ImageSelectorGroup_t::Place(groups_.back().GetCount() - 1, chosen_.line, chosen_.column);
            break;
        }
        case kVkHome: chosen_ = {0, 1, 0}; break;
        case kVkUp: chosen_ = MoveUp(chosen_); break;
        case kVkDown: chosen_ = MoveDown(chosen_); break;
        default: groups_[static_cast<std::size_t>(chosen_.group)].MoveInside(key, chosen_.line, chosen_.column); break;
        }
    }
    // Up to 50 lines the scrolling is shown step by step; since a step pauses for 10 ms, that
    // stays under half a second.
    if (chosen_.IsValid()) ScrollIntoView(chosen_, totalLines_ < 51);
    return GetChosen();
}

void ImageSelectorDropDown_t::SetFirst(std::int32_t line, bool animate)
{
    first_ = line;
    // Without animation only first_ changes; ScrollIntoView updates the bar and the picture at its
    // end.
    if (!animate) return;
    SetScrollInfo(pal::gui::ScrollBar_t::kVertical, {0, totalLines_ - 1, visible_, first_});
    Invalidate(false);
    UpdateNow();
    PauseImageGrid(10);
}

void ImageSelectorDropDown_t::ScrollIntoView(const GridItem_t& item, bool animate)
{
    glo::Assert(item.IsValid(), "AFX_ImageSelectorDropDown", __LINE__);
    const std::int32_t t = LinesBefore(item.group) + item.line;
    if (t < first_ + 1) {
        while (first_ > 0 && t < first_ + 1) SetFirst(first_ - 1, animate);
    } else if (t >= first_ + visible_ - 1) {
        while (first_ < totalLines_ - visible_ && t >= first_ + visible_ - 1) SetFirst(first_ + 1, animate);
    }
    UpdateScrollBar();
    // The cell under the mouse may be another one now, and the tip would name the wrong image.
    QToolTip::hideText();
    Invalidate(false);
}

void ImageSelectorDropDown_t::UpdateScrollBar()
{
    if (!HasWindow()) return;
    // The page comes from the actual height: 192 / 38 gives 5 lines. Before any group has been
    // measured tallest_ is 0, and visible_ is used to avoid the division.
    const std::int32_t page = tallest_ > 0 ? GetClientRect().Height() / tallest_ : visible_;
    const bool show = totalLines_ - 1 >= page && totalLines_ > 0;
    if (show != HasScrollBar(pal::gui::ScrollBar_t::kVertical)) ShowScrollBar(pal::gui::ScrollBar_t::kVertical, show);
    // When the page holds more lines than there are, the difference is negative and first_ becomes
    // 0.
    first_ = std::max(0, std::min(first_, totalLines_ - page));
    SetScrollInfo(pal::gui::ScrollBar_t::kVertical, {0, std::max(0, totalLines_ - 1), page, first_});
}

void ImageSelectorDropDown_t::OnSize(std::int32_t, std::int32_t) { UpdateScrollBar(); }

void ImageSelectorDropDown_t::OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position)
{
    if (bar == pal::gui::ScrollBar_t::kVertical) Scroll(code, position);
}

void ImageSelectorDropDown_t::Scroll(pal::gui::ScrollCode_t code, std::int32_t position)
{
    glo::Assert(static_cast<int>(code) <= 8, "AFX_ImageSelectorDropDown", __LINE__);
    const std::int32_t line = ScrolledFirstLine(code, position, first_, visible_, totalLines_);
    if (line == first_) return;
    first_ = line;
    UpdateScrollBar();
    QToolTip::hideText();
    Invalidate(false);
}

bool ImageSelectorDropDown_t::ScrollBy(std::int32_t, std::int32_t dy, Point_t)
{
    const std::int32_t before = first_;
    for (std::int32_t i = 0; i < std::abs(dy); ++i)
        Scroll(dy > 0 ? pal::gui::ScrollCode_t::kLineDown : pal::gui::ScrollCode_t::kLineUp, 0);
    return first_ != before;
}

// Works from the rectangles of the last paint, so it answers for what is on the screen. Points on
// a title lead to the group's first image, and points behind the last image to that last image; an
// invalid item means that no group is there.
GridItem_t ImageSelectorDropDown_t::HitTest(Point_t client) const
{
    const std::int32_t bx = GetSystemMetric(SysMetric_t::kCxBorder), by = GetSystemMetric(SysMetric_t::kCyBorder);
    if (!GetClientRect().Contains(client)) return {};
    // Paint recorded its rectangles without the border, so the border is taken off the point
    // first.
    const Point_t p{client.x - bx, client.y - by};
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const ImageSelectorGroup_t& group = groups_[g];
        if (group.GetPaintedRect().IsEmpty() || !group.GetPaintedRect().Contains(p) || group.GetCount() == 0) continue;
        GridItem_t item{static_cast<std::int32_t>(g), group.GetFirstDrawnLine() + (p.y - group.GetPaintedRect().top) / group.GetCellHeight(),
                        std::min(p.x / group.GetCellWidth(), ImageSelectorGroup_t::kColumns - 1)};
        if (item.line == 0) return {item.group, 1, 0};
        if (!group.At(item.line, item.column)) ImageSelectorGroup_t::Place(group.GetCount() - 1, item.line, item.column);
        return item;
    }
    return {};
}

// Returns nothing for a cell that was not drawn in the last paint. The border that HitTest takes
// off is added here, so the result can be passed back to HitTest.
std::optional<Point_t> ImageSelectorDropDown_t::CellCentre(const GridItem_t& item) const
{
    if (!item.IsValid() || item.group >= static_cast<std::int32_t>(groups_.size())) return std::nullopt;
    const auto& cells = groups_[static_cast<std::size_t>(item.group)].GetCellRects();
    const auto it = cells.find((item.line - 1) * ImageSelectorGroup_t::kColumns + item.column);
    if (it == cells.end()) return std::nullopt;
    return Point_t{it->second.left + it->second.Width() / 2 + GetSystemMetric(SysMetric_t::kCxBorder),
                   it->second.top + it->second.Height() / 2 + GetSystemMetric(SysMetric_t::kCyBorder)};
}

bool ImageSelectorDropDown_t::GetToolTip(Point_t client, std::int32_t& toolId, std::string& text) const
{
    const GridItem_t item = HitTest(client);
    if (!item.IsValid()) return false;
    toolId = 8 * item.line + item.column + (largestCount_ + 1) * item.group;
    const ImageIndex_t* entry = groups_[static_cast<std::size_t>(item.group)].At(item.line, item.column);
    text = entry && entry->nameId != 0 ? glo::LoadString(entry->nameId) : std::string();
    return true;
}

// Reached from the grid's own mouse moves and, for moves elsewhere, from the watch, so a drag can
// begin on the selector and go on into the grid or past it.
void ImageSelectorDropDown_t::OnDragMove(Point_t screen, bool leftDown)
{
    lastDrag_ = screen;
    if (owner_ && !owner_->GetWindowRect().Contains(screen)) owner_->Release();
    const Point_t client = ScreenToClient(screen);
    const Rect_t c = GetClientRect();
    // Scrolls one line at once and then leaves it to the timer, which repeats every 80 ms. The
    // test of timer_ keeps further moves from adding steps of their own.
    if (leftDown && timer_ == 0 && (client.y < c.top || client.y >= c.bottom)) {
        ScrollBy(0, client.y < c.top ? -1 : 1, screen);
        SetTimer(1, 80);
        timer_ = 1;
    }
    // Outside the grid the last hot cell stays marked.
    if (!c.Contains(client)) return;
    const GridItem_t hit = HitTest(client);
    const bool changed = hit != hot_ || !mouseMoved_;
    hot_ = hit;
    mouseMoved_ = true;
    if (changed) Invalidate(false);
}

void ImageSelectorDropDown_t::OnTimer(std::uint32_t id)
{
    if (id != 1) {
        KillTimer(id);
        return;
    }
    // A mouse held still sends no moves, so the last known position decides. Back inside the grid
    // the timer runs on without effect until the button is released.
    const Point_t client = ScreenToClient(lastDrag_);
    const Rect_t c = GetClientRect();
    if (client.y < c.top && first_ > 0) ScrollBy(0, -1, lastDrag_);
    if (client.y >= c.bottom && first_ < totalLines_ - visible_) ScrollBy(0, 1, lastDrag_);
}

bool ImageSelectorDropDown_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    using pal::gui::MouseAction_t;
    const Point_t screen = ClientToScreen(mouse.point);
    if (mouse.action == MouseAction_t::kMove) {
        OnDragMove(screen, (mouse.flags & pal::gui::kMkLButton) != 0);
        return true;
    }
    if (mouse.action == MouseAction_t::kLeftUp) {
        OnButtonUpAt(screen);
        return true;
    }
    // A press is claimed but chooses nothing; the choice is made on release, so the user can still
    // drag to another cell.
    return mouse.action == MouseAction_t::kLeftDown;
}

void ImageSelectorDropDown_t::OnButtonUpAt(Point_t screen)
{
    if (owner_) owner_->Release();
    // The release ends drag scrolling even when it happens outside the grid.
    KillTimer(1);
    timer_ = 0;
    if (!IsVisible()) return;
    const GridItem_t item = HitTest(ScreenToClient(screen));
    // Outside the cells the item is invalid and the grid stays open.
    if (item.IsValid()) Choose(item);
}

// The owner takes the chosen cell in this case too, but not the hot one, which was merely passed
// over.
void ImageSelectorDropDown_t::OnClickOutside()
{
    const pal::gui::WindowId_t self = Id();
    if (owner_) Window_t::Send(owner_->Id(), pal::gui::Message_t{kMsgDropDownClosed, kDropDownClickedOutside, kDropDownId, nullptr});
    if (FromId(self)) Hide();
}

void ImageSelectorDropDown_t::OnActivateApp(bool) { Hide(); }

void ImageSelectorDropDown_t::OnPaint(pal::gui::Dc_t& dc, const Rect_t&)
{
    const Rect_t client = GetClientRect();
    if (client.IsEmpty()) return;
    pal::gui::Bitmap_t buffer(client.Width(), client.Height());
    if (buffer.IsNull()) throw gdi::RenderFailed_t("AFX_ImageSelectorDropDown", __LINE__);
    pal::gui::Dc_t memory;
    memory.SelectBitmap(&buffer);
    memory.FillSolidRect(client, GetSysColor(SysColor_t::kWindow));
    memory.SelectFont(gdi::GetDefaultGuiFont());
    memory.SetBkMode(pal::gui::BkMode_t::kTransparent);
    memory.SetViewportOrg({GetSystemMetric(SysMetric_t::kCxBorder), GetSystemMetric(SysMetric_t::kCyBorder)});
    // While the mouse is in use its cell is marked in place of the chosen one.
    const GridItem_t marked = mouseMoved_ && hot_.IsValid() ? hot_ : chosen_;
    std::int32_t start = 0, left = visible_, top = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        ImageSelectorGroup_t& group = groups_[g];
        const std::int32_t lines = group.GetLines();
        if (start + lines <= first_ || left <= 0) {
            group.MarkNotPainted();
        } else {
            const std::int32_t from = std::max(0, first_ - start);
            const std::int32_t count = std::min(lines - from, left);
            group.Paint(memory, top, from, count, marked, static_cast<std::int32_t>(g));
            top += count * group.GetCellHeight();
            left -= count;
        }
        start += lines;
    }
    // The frame lies on the border itself, so the shift for the cells has to be undone first.
    memory.SetViewportOrg({0, 0});
    memory.Draw3dRect(client, GetSysColor(SysColor_t::kWindowText), GetSysColor(SysColor_t::kWindowText));
    memory.End();
    gdi::VerifyGdiCall(dc.BitBlt({0, 0}, {client.Width(), client.Height()}, memory, {0, 0}), pal::gui::Dc_t::LastError(),
                       "AFX_ImageSelectorDropDown", __LINE__);
}

// --- the selector field

ImageSelector_t::ImageSelector_t() = default;

ImageSelector_t::~ImageSelector_t() = default;

// The order matters: the field must be attached before its rectangle can place the grid, and
// SetOwner measures the title height that AddGroup uses.
void ImageSelector_t::Setup(pal::gui::Window_t& dialog, std::int32_t id, std::shared_ptr<const pal::gui::ImageList_t> images,
                            const std::vector<std::pair<std::string, std::vector<ImageIndex_t>>>& groups)
{
    Attach(dialog, id, images);
    ModifyStyle(0, pal::gui::kWsTabStop);
    GetWidget()->setFocusPolicy(Qt::StrongFocus);
    dropDown_.Create(GetWindowRect());
    dropDown_.SetOwner(*this);
    for (const auto& [title, entries] : groups) dropDown_.AddGroup(images, title, entries);
    initialised_ = true;
}

// The field, its base class and the grid's groups each hold the list, so all three are updated
// together.
void ImageSelector_t::SetImageList(std::shared_ptr<const pal::gui::ImageList_t> images)
{
    images_ = images;
    ImageViewer_t::SetImageList(images);
    dropDown_.MeasureGroups(images);
}

// Leaves out the strip on the right where Paint draws the drop-down button.
Rect_t ImageSelector_t::GetImageRect() const
{
    Rect_t r = ImageViewer_t::GetImageRect();
    r.right -= GetSystemMetric(SysMetric_t::kCxVScroll);
    return r;
}

void ImageSelector_t::SetSelection(const ImageIndex_t& selection)
{
    ImageViewer_t::SetSelection(selection);
    // Lets the grid fall back on its first image when it has nothing marked. Nothing here takes
    // this back for a negative index.
    if (selection.index >= 0) dropDown_.SetOwnerHasSelection(true);
}

void ImageSelector_t::SizeToImage()
{
    if (!HasWindow()) return;
    const pal::gui::Size_t image = FirstImageSize(images_);
    SetSize({image.cx + GetSystemMetric(SysMetric_t::kCxVScroll) + 9, image.cy + 5});
}

void ImageSelector_t::Paint(pal::gui::Dc_t& dc, const Rect_t& imageRect)
{
    dc.FillSolidRect(imageRect, GetSysColor(SysColor_t::kWindow));
    // While the grid is open the mark is shown there, so the field drops its own highlight.
    if (focused_ && !dropDown_.IsVisible()) dc.FillSolidRect(imageRect.Inflate(-1, -1), GetSysColor(SysColor_t::kHighlight));
    const Rect_t client = GetClientRect().Inflate(-2, -2);
    Rect_t button{client.right - GetSystemMetric(SysMetric_t::kCxVScroll), client.top, client.right, client.bottom};
    dc.FillSolidRect(button, GetSysColor(SysColor_t::kBtnFace));
    if (pressed_) {
        dc.Draw3dRect(button, GetSysColor(SysColor_t::kBtnShadow), GetSysColor(SysColor_t::kBtnShadow));
        // Moves the arrow by 2 pixels right and down, so the button looks pushed in.
        button = button.Inflate(-2, -2).Offset(2, 2);
    } else {
        dc.Draw3dRect(button, GetSysColor(SysColor_t::k3dLight), GetSysColor(SysColor_t::k3dDkShadow));
        button = button.Inflate(-1, -1);
        dc.Draw3dRect(button, GetSysColor(SysColor_t::kBtnHighlight), GetSysColor(SysColor_t::kBtnShadow));
        button = button.Inflate(-1, -1);
    }
    gdi::OemBitmap_t(gdi::kObmCombo).DrawCentered(dc, button);
}

// Compares with the selection last saved on focus or by an earlier call. Saving it again makes a
// second call, such as one on losing the focus after a choice, post nothing.
void ImageSelector_t::NotifyIfChanged()
{
    if (GetSelection().index != saved_.index)
        if (Window_t* parent = GetParent()) Window_t::Post(parent->Id(), kMsgImageSelectionChanged, 0, 0);
    saved_ = GetSelection();
}

void ImageSelector_t::SelectChosen()
{
    if (const auto chosen = dropDown_.GetChosen()) SetSelection(*chosen);
}

void ImageSelector_t::Release()
{
    // OnDragMove calls this for each move outside the field, so it repaints just when the button
    // was down.
    if (!pressed_) return;
    pressed_ = false;
    Invalidate(false);
}

bool ImageSelector_t::OnKey(std::uint32_t key)
{
    using namespace pal::gui;
    switch (key) {
    case kVkEscape:
    case kVkBack:
        // Goes back to the selection at the time of focus or of the last notification, undoing the
        // arrow keys since.
        SetSelection(saved_);
        dropDown_.Hide();
        Invalidate(false);
        return true;
    case kVkReturn: {
        if (!dropDown_.IsVisible()) return false;
        // A cell under the mouse wins over the chosen one. CommitHot has already sent the message,
        // and with it selected, notified and hidden, so nothing is left to do.
        if (dropDown_.HasMouseMoved() && dropDown_.CommitHot()) return true;
        const auto chosen = dropDown_.GetChosen();
        if (!chosen) return false;
        SetSelection(*chosen);
        NotifyIfChanged();
        dropDown_.Hide();
        Invalidate(false);
        return true;
    }
    default:
        if (!IsGridKey(key)) return false;
        // The first grid key merely opens the grid at the present selection, without moving.
        if (!dropDown_.IsVisible()) {
            dropDown_.Show(GetSelection().index);
            Invalidate(false);
            return false;
        }
        if (const auto item = dropDown_.MoveChosen(key)) {
            // The field follows every step at once, but the parent hears of it only when the
            // choice is confirmed, the grid is closed by a click or the focus leaves.
            SetSelection(*item);
            return true;
        }
        return false;
    }
}

bool ImageSelector_t::OnKeyDown(const pal::gui::KeyInput_t& key) { return OnKey(key.key); }

// Takes Escape and Return ahead of the dialog while the grid is open, so they act on the grid
// first. With the grid closed they are left to the dialog.
bool ImageSelector_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    if (!dropDown_.IsVisible() || (key.key != pal::gui::kVkEscape && key.key != pal::gui::kVkReturn)) return false;
    return OnKey(key.key);
}

bool ImageSelector_t::OnMouseWheel(const pal::gui::WheelInput_t& wheel)
{
    if (dropDown_.IsVisible()) {
        // One line for each wheel message, however large its delta.
        dropDown_.ScrollBy(0, wheel.delta > 0 ? -1 : 1, wheel.point);
        return true;
    }
    // With the grid closed, OnKey just opens it, so turning the wheel over the field does not
    // change the selection by itself.
    OnKey(wheel.delta <= 0 ? pal::gui::kVkDown : pal::gui::kVkUp);
    return true;
}

bool ImageSelector_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    using pal::gui::MouseAction_t;
    if (mouse.action == MouseAction_t::kLeftDown || mouse.action == MouseAction_t::kLeftDoubleClick) {
        // Taking the focus first lets OnSetFocus save the selection that Escape goes back to.
        SetFocus();
        // The watch lets presses on the field through, so a second press closes the grid. A double
        // click counts as a press, which keeps quick clicks toggling.
        if (dropDown_.IsVisible())
            dropDown_.Hide();
        else
            dropDown_.Show(GetSelection().index);
        pressed_ = true;
        Invalidate(false);
        return true;
    }
    if (mouse.action == MouseAction_t::kLeftUp) {
        pressed_ = false;
        Invalidate(false);
        return true;
    }
    return false;
}

void ImageSelector_t::OnSetFocus()
{
    saved_ = GetSelection();
    focused_ = true;
    Invalidate(false);
}

void ImageSelector_t::OnKillFocus()
{
    focused_ = false;
    if (dropDown_.IsVisible()) {
        // Leaving the field accepts the chosen cell; it does not cancel. NotifyIfChanged comes
        // afterwards, so it compares the final selection.
        SelectChosen();
        dropDown_.Hide();
    }
    NotifyIfChanged();
    Invalidate(false);
}

// Handles the grid's closing message the same way for a choice and for a click outside. The grid
// sends it while still shown and hides itself afterwards.
std::int64_t ImageSelector_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message != kMsgDropDownClosed) return ImageViewer_t::OnMessage(message);
    glo::Assert(message.wParam == kDropDownChosen || message.wParam == kDropDownClickedOutside, "AFX_ImageSelector", __LINE__);
    SelectChosen();
    NotifyIfChanged();
    Invalidate(false);
    return 1;
}

} // namespace afx
