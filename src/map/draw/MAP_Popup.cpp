// MAP_Popup.cpp - hover popups, markers and the request popup.

#include "map/draw/MAP_Popup.h"

#include "geo/GEO_Box.h"
#include "glo/GLO_Exception.h"
#include "map/draw/MAP_LabelDraw.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace map {

namespace {

// Draws small popups over the map picture and removes them by putting back the pixels they
// covered. A popup saves the background under its rectangle at its first Draw and returns it in
// Erase, so the rectangle must not change in between. For hovering, PopupWindowList_t::Update
// drops the old popups and sets the anchor when the place has changed, and Show then adds a marker
// and the text popups, places them and draws them. PopupInfo_t takes a simpler path: it paints one
// text and its marker without saving anything, so they cannot be erased singly.
constexpr std::uint32_t kPopupHintString = 6126;
constexpr std::uint32_t kPopupHintSwappedString = 6127;
constexpr std::uint32_t kPopupNameSeparatorString = 4441;

// An empty slot means the font is not made yet. The reference lets callers fill, test and reset
// the slot itself.
std::optional<pal::gui::Font_t>& PopupFontSlot(bool large)
{
    static std::optional<pal::gui::Font_t> small, big;
    return large ? big : small;
}

// The size is in tenths of a point; the rest comes from the label font. Both angles are cleared so
// that popup text runs level whatever the label font has.
pal::gui::Font_t PopupMakeFont(int tenths)
{
    pal::gui::LogFont_t lf = LabelMapFont();
    lf.height = PointFontHeight(tenths);
    lf.escapement = lf.orientation = 0;
    return pal::gui::Font_t(lf);
}

// Adds the viewport origin, because the picture is copied in its own pixels: left 10 and right 30
// with an origin x of 100 give x 110 and width 20.
QRect PopupQRect(const IntRect_t& r, pal::gui::Point_t o)
{
    return QRect(r.left + o.x, r.top + o.y, r.right - r.left, r.bottom - r.top);
}

// The text of one popup: each name with the feature's extra text, names after the first behind
// the separator string.
std::string PopupFeatureText(const NrstFeature_t& f)
{
    static const std::string separator = glo::LoadString(kPopupNameSeparatorString);
    std::string text;
    // The extra text follows every name, not just the last: names A and B with extra text "+" give
    // "A+", the separator, then "B+".
    for (std::size_t i = 0; i < f.names.size(); ++i) {
        if (i > 0) text += separator;
        text += f.names[i] + f.extraText;
    }
    return text;
}

} // namespace

bool HasPopupText(const NrstFeature_t& feature)
{
    // Spaces and tabs alone do not count as text.
    const auto said = [](const std::string& text) { return text.find_first_not_of(" \t") != std::string::npos; };
    return said(feature.extraText) || std::any_of(feature.names.begin(), feature.names.end(), said);
}

void CreatePopupFonts()
{
    // Sizes are in tenths and cut to whole numbers: a label height of 12 gives 99 for the small
    // font, and the large one, taken from that cut value, gets 128.
    const int small = static_cast<int>(LabelMapFont().height * 10 * 0.83);
    PopupFontSlot(false) = PopupMakeFont(small);
    PopupFontSlot(true) = PopupMakeFont(static_cast<int>(small * 1.3));
}

// Makes the fonts anew at once, so they follow a changed label font. A reference got from
// PopupFont before this call must not be used after it.
void ReleasePopupResources()
{
    PopupFontSlot(false).reset();
    PopupFontSlot(true).reset();
    CreatePopupFonts();
}

const pal::gui::Font_t& PopupFont(bool large)
{
    // One missing slot rebuilds both fonts, so the first request for either size makes the pair.
    if (!PopupFontSlot(large)) CreatePopupFonts();
    return *PopupFontSlot(large);
}

void AbstPopupWindow_t::SetRect(const IntRect_t& rect)
{
    // The saved pixels belong to the old place; after a move Erase would put them back at the
    // wrong spot. Moving is allowed before the first Draw and again after Erase.
    if (HasSavedBackground()) throw glo::Exception_t("MAP_AbstPopupWindow", 85, "popup moved after drawing", "");
    rect_ = rect;
}

// The clip keeps a subclass's Paint inside the rectangle: pixels drawn outside it would not be
// covered by the saved background and would stay after Erase.
void AbstPopupWindow_t::PaintClipped(pal::gui::Dc_t& dc, const PopupHost_t& host)
{
    const int saved = dc.Save();
    dc.IntersectClipRect({rect_.left, rect_.top, rect_.right, rect_.bottom});
    Paint(dc, host);
    dc.Restore(saved);
}

void AbstPopupWindow_t::Draw(pal::gui::Dc_t& dc, const PopupHost_t& host)
{
    // Only the first Draw saves. A repeated one, as from Redraw, must keep the first copy, since
    // the picture by then shows the popup itself.
    if (!HasSavedBackground()) {
        if (rect_.right <= rect_.left || rect_.bottom <= rect_.top)
            throw glo::Exception_t("MAP_AbstPopupWindow", 93, "empty popup", "");
        QImage* target = dc.Target();
        if (!target) throw glo::Exception_t("MAP_AbstPopupWindow", 98, "popup without a picture", "");
        // The context is ended first because the next step reads the picture directly and not
        // through it. QImage::copy makes a deep copy, so later drawing does not change the saved
        // pixels.
        dc.End();
        saved_ = target->copy(PopupQRect(rect_, dc.GetViewportOrg()));
    }
    PaintClipped(dc, host);
}

// Saves nothing, so Erase throws for a popup that was drawn only this way.
void AbstPopupWindow_t::DrawUnsaved(pal::gui::Dc_t& dc, const PopupHost_t& host) { PaintClipped(dc, host); }

void AbstPopupWindow_t::Erase(pal::gui::Dc_t& dc, PopupHost_t& host)
{
    if (!HasSavedBackground()) throw glo::Exception_t("MAP_AbstPopupWindow", 54, "popup erased before drawing", "");
    if (dc.Target()) {
        // Through the context, so that a window's context copies the restored pixels to the
        // screen as it does for what it drew: a popup erased behind its back stayed on screen
        // until the map was drawn again.
        const int saved = dc.Save();
        // Lifts any clip the caller has set; otherwise part of the popup could stay on the
        // picture.
        dc.SelectClipRegion(nullptr);
        dc.DrawImage({rect_.left, rect_.top, rect_.right, rect_.bottom}, saved_, {0, 0, saved_.width(), saved_.height()},
                     pal::gui::Rop_t::kSrcCopy);
        dc.Restore(saved);
    }
    // Dropping the copy lets the popup be moved and drawn afresh. This and the host's notice
    // happen even when the context has no picture to restore.
    saved_ = QImage();
    host.Invalidate(rect_);
}

// The box opens up and to the right of the anchor. A text of 50 by 14 without an image gives a box
// of 58 by 18; anchored at (100, 100) it spans x 105 to 163 and y 77 to 95. The image list is kept
// as a pointer and must outlive the popup.
PopupWindow_t::PopupWindow_t(std::string text, IntPoint_t anchor, const PopupHost_t& host, std::uint32_t background,
                             const pal::gui::ImageList_t* images, int imageIndex, bool largeFont)
    : background_(background), text_(std::move(text)), images_(images), imageIndex_(imageIndex), largeFont_(largeFont)
{
    // Measured with the same font that Paint selects, or the text would not fit its box.
    const QFontMetrics fm(PopupFont(largeFont_).GetQFont());
    textWidth_ = fm.horizontalAdvance(QString::fromStdString(text_));
    textHeight_ = fm.height();
    const pal::gui::Size_t image = images_ ? images_->GetImageSize() : pal::gui::Size_t{};
    const int height = (images_ && image.cy > textHeight_ ? image.cy : textHeight_) + 4;
    const int width = images_ ? textWidth_ + image.cx + 12 : textWidth_ + 8;
    IntRect_t r{anchor.x + 5, anchor.y - height - 5, anchor.x + 5 + width, anchor.y - 5};
    const IntRect_t client = host.ClientRect();
    // Shifted without changing its size: a right edge of 163 in a window ending at 150 moves the
    // box 13 to the left. The top edge is treated likewise by moving down.
    if (r.right > client.right) {
        const int d = r.right - client.right;
        r.left -= d;
        r.right -= d;
    }
    if (r.top < client.top) {
        const int d = client.top - r.top;
        r.top += d;
        r.bottom += d;
    }
    SetRect(r);
}

void PopupWindow_t::Paint(pal::gui::Dc_t& dc, const PopupHost_t& host)
{
    const IntRect_t& r = Rect();
    const pal::gui::Rect_t rect{r.left, r.top, r.right, r.bottom};
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(host.Resolve(background_)));
    const pal::gui::Pen_t oldPen = dc.SelectPen(pal::gui::Pen_t{});
    dc.Rectangle(rect);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    // Repeats the constructor's width sum: a margin of 4, then the image and a gap of 4 before the
    // text, with 4 left at the right. Change both places together.
    int x = r.left + 4;
    if (images_) {
        const pal::gui::Size_t image = images_->GetImageSize();
        images_->Draw(dc, imageIndex_, {x, r.top + ((r.bottom - r.top) - image.cy) / 2});
        x += image.cx + 4;
    }
    const pal::gui::BkMode_t oldMode = dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    const pal::gui::Font_t oldFont = dc.SelectFont(PopupFont(largeFont_));
    const pal::gui::Color_t oldColour = dc.SetTextColor(0);
    const std::uint32_t oldAlign = dc.SetTextAlign(pal::gui::kTaLeft | pal::gui::kTaTop);
    // Plain text: a map name is never read as markup.
    dc.TextOut({x, r.top + ((r.bottom - r.top) - textHeight_) / 2}, text_);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SelectFont(oldFont);
    dc.SetBkMode(oldMode);
}

// A square of 7 by 7 pixels centred on the point, with right and bottom exclusive: x 100 covers 97
// to 103.
PipWindow_t::PipWindow_t(IntPoint_t p, bool junction) : junction_(junction) { SetRect({p.x - 3, p.y - 3, p.x + 4, p.y + 4}); }

void PipWindow_t::Paint(pal::gui::Dc_t& dc, const PopupHost_t&)
{
    const IntRect_t& r = Rect();
    // Fill and outline have opposite colours, so the marker shows on light and dark ground alike.
    // Junctions swap the two: white inside with a black edge.
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(junction_ ? 0xFFFFFF : 0));
    pal::gui::Pen_t pen;
    pen.color = junction_ ? 0 : 0xFFFFFF;
    const pal::gui::Pen_t oldPen = dc.SelectPen(pen);
    dc.Rectangle({r.left, r.top, r.right, r.bottom});
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

IconPipWindow_t::IconPipWindow_t(IntPoint_t p, const pal::gui::ImageList_t& images, int imageIndex)
    : imageIndex_(imageIndex), images_(images)
{
    const pal::gui::Size_t s = images.GetImageSize();
    const double hw = s.cx / 2, hh = s.cy / 2;
    // Half the image's diagonal plus 4, so the disc reaches past the corners: a 16 by 16 image
    // gives 11.3, rounded to 11, and a radius of 15.
    const int r = static_cast<int>(std::lround(std::sqrt(hw * hw + hh * hh))) + 4;
    origin_ = {p.x - s.cx / 2, p.y - s.cy / 2};
    SetRect({p.x - r, p.y - r, p.x + r, p.y + r});
}

void IconPipWindow_t::Paint(pal::gui::Dc_t& dc, const PopupHost_t&)
{
    const IntRect_t& r = Rect();
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(0xFFFFFF));
    const pal::gui::Pen_t oldPen = dc.SelectPen(pal::gui::Pen_t{});
    // The disc comes first, as the icon is drawn on top of it.
    dc.Ellipse({r.left, r.top, r.right, r.bottom});
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    images_.Draw(dc, imageIndex_, {origin_.x, origin_.y});
}

// True means the old popups are gone and Show should follow; false means the popups in place still
// fit and were left alone. The features must not be empty.
bool PopupWindowList_t::Update(pal::gui::Dc_t& dc, IntPoint_t cursor, const std::vector<NrstFeature_t>& features,
                               const Projector_t& projector, PopupHost_t& host)
{
    glo::Assert(!features.empty(), "MAP_PopupWindowList", 89);
    // A first feature without a position is anchored at the cursor, so its popup follows the
    // mouse.
    IntPoint_t anchor = cursor;
    if (features.front().position) anchor = projector.PositionToScreen(*features.front().position);
    // Sameness is judged by anchor and feature count, not by names. With no popups up the test is
    // skipped, so a hover after DeleteAll shows them again at the same place.
    if (!popups_.empty() && anchor == lastAnchor_ && features.size() == lastCount_) return false;
    lastAnchor_ = anchor;
    lastCount_ = features.size();
    Erase(dc, host);
    DeleteAll();
    // Set after DeleteAll, which clears it; the Add methods assert that it is there.
    anchor_ = anchor;
    return true;
}

// Needs a preceding Update that returned true, which sets the anchor and leaves the list and its
// text empty.
void PopupWindowList_t::Show(pal::gui::Dc_t& dc, const std::vector<NrstFeature_t>& features, PopupHost_t& host)
{
    glo::Assert(!features.empty(), "MAP_PopupWindowList", 134);
    keepRadius_ = host.KeepRadius(features.front());
    AddMarker(features.front());
    AddTextPopups(features, host);
    // Drawing waits until every popup has its final place, because SetRect throws once a
    // background is saved. The marker is first in the list and so lies under the texts.
    for (auto& p : popups_) p->Draw(dc, host);
}

void PopupWindowList_t::AddMarker(const NrstFeature_t& first)
{
    glo::Assert(anchor_.has_value(), "MAP_PopupWindowList", 166);
    if (!first.position) return;
    if (first.imageList)
        popups_.push_back(std::make_unique<IconPipWindow_t>(
            *anchor_, *static_cast<const pal::gui::ImageList_t*>(first.imageList), first.imageIndex));
    else
        popups_.push_back(std::make_unique<PipWindow_t>(*anchor_, first.kind == NrstFeature_t::kJunction));
}

void PopupWindowList_t::AddTextPopups(const std::vector<NrstFeature_t>& features, const PopupHost_t& host)
{
    glo::Assert(!features.empty(), "MAP_PopupWindowList", 203);
    glo::Assert(text_.empty(), "MAP_PopupWindowList", 204);
    glo::Assert(anchor_.has_value(), "MAP_PopupWindowList", 205);
    const int x = anchor_->x;
    int y = anchor_->y;
    const std::size_t firstText = popups_.size();
    const auto add = [&](std::string text, const pal::gui::ImageList_t* images, int image) {
        auto p = std::make_unique<PopupWindow_t>(std::move(text), IntPoint_t{x, y}, host, PopupWindow_t::kFeatureBackground,
                                                 images, image, false);
        // Moves the anchor up for the next popup, less one pixel so that neighbours share an edge
        // row. After a box of height 18 at y 77 to 95 the anchor goes from 100 to 83, and the next
        // box of that height spans 60 to 78.
        y += p->Rect().top - p->Rect().bottom + 1;
        popups_.push_back(std::move(p));
    };
    // Added before the names, the hint ends up lowest in the stack. It appears only when there are
    // more features than the three shown.
    if (host.ShowsHint() && features.size() > 3) {
        static const std::string hint = glo::LoadString(kPopupHintString);
        static const std::string swapped = glo::LoadString(kPopupHintSwappedString);
        add(pal::gui::GetSystemMetric(pal::gui::SysMetric_t::kSwapButton) != 0 ? swapped : hint, nullptr, 0);
    }
    const std::size_t shown = std::min<std::size_t>(3, features.size());
    // Runs backwards because the stack grows upwards: the first feature is added last and stands
    // on top. text_ is overwritten on each pass and so ends with the first feature's text.
    for (std::size_t k = shown; k-- > 0;) {
        const NrstFeature_t& f = features[k];
        const std::string text = PopupFeatureText(f);
        text_ = text;
        const bool one = features.size() == 1;
        // A single feature gets no image beside its text, as the marker already shows it where the
        // feature has a position.
        add(text, one ? nullptr : static_cast<const pal::gui::ImageList_t*>(f.imageList), one ? 0 : f.imageIndex);
    }
    // Popups pushed down from the top edge may overlap the ones below them: move those down.
    for (std::size_t upper = popups_.size(); upper-- > firstText + 1;) {
        const IntRect_t u = popups_[upper]->Rect();
        const IntRect_t lower = popups_[upper - 1]->Rect();
        if (lower.top < u.bottom) {
            const int d = u.bottom - lower.top - 1;
            for (std::size_t i = firstText; i < upper; ++i) {
                IntRect_t r = popups_[i]->Rect();
                r.top += d;
                r.bottom += d;
                popups_[i]->SetRect(r);
            }
        }
    }
}

void PopupWindowList_t::Erase(pal::gui::Dc_t& dc, PopupHost_t& host)
{
    // Reverse of the drawing order: a later popup's saved pixels may hold parts of an earlier one,
    // so going forwards would bring those parts back.
    for (auto it = popups_.rbegin(); it != popups_.rend(); ++it)
        if ((*it)->HasSavedBackground()) (*it)->Erase(dc, host);
}

void PopupWindowList_t::DeleteAll()
{
    // The saved backgrounds go with the popups, so Erase must run first if they are on the
    // picture.
    popups_.clear();
    text_.clear();
    anchor_.reset();  // the last anchor stays for the unchanged-hover test
}

void PopupWindowList_t::Redraw(pal::gui::Dc_t& dc, const PopupHost_t& host)
{
    for (auto& p : popups_) p->Draw(dc, host);
}

bool PopupWindowList_t::CursorLeft(IntPoint_t c) const
{
    // Distances are compared squared and in 64 bits, which avoids a root and overflow. With a
    // radius of 5, a cursor 3 across and 4 down gives 25 against 25 and has not left yet.
    const std::int64_t dx = std::int64_t(c.x) - lastAnchor_.x;
    const std::int64_t dy = std::int64_t(c.y) - lastAnchor_.y;
    return dx * dx + dy * dy > std::int64_t(keepRadius_) * keepRadius_;
}

// Without a window and projector Draw does nothing and returns false. Text, position and font size
// keep their old values until the next Set.
void PopupInfo_t::Clear()
{
    imageIndex = 0;
    imageList = nullptr;
    window = nullptr;
    projector = nullptr;
}

// The host and projector are kept as plain pointers, so they must stay alive until Clear or
// another Set. The image is reset so that one from an earlier SetWithImage does not return.
void PopupInfo_t::Set(const PopupHost_t* w, const Projector_t* p, std::string t, const geo::Position_t& pos, bool large)
{
    window = w;
    projector = p;
    text = std::move(t);
    position = pos;
    largeFont = large;
    imageList = nullptr;
    imageIndex = 0;
}

void PopupInfo_t::SetWithImage(const PopupHost_t* w, const Projector_t* p, std::string t, const geo::Position_t& pos,
                               const pal::gui::ImageList_t* images, int image, bool large)
{
    // Must come before the image is stored, because Set clears it.
    Set(w, p, std::move(t), pos, large);
    imageList = images;
    imageIndex = image;
}

bool PopupInfo_t::Draw(pal::gui::Dc_t& dc) const
{
    if (!window || !projector) return false;
    const geo::Box_t box = projector->GetVisibleBox();
    if (box.IsEmpty()) return false;
    // A position outside the visible box draws nothing, not even a text that would reach into
    // view.
    const std::int32_t lat = position.GetLatitude();
    if (lat < box.GetSouthWest().GetLatitude() || lat > box.GetNorthEast().GetLatitude() ||
        !box.ContainsLongitude(position.GetLongitude()))
        return false;
    const IntPoint_t at = projector->PositionToScreen(position);
    PopupWindow_t text(this->text, at, *window, PopupWindow_t::kRequestBackground, nullptr, 0, largeFont);
    std::unique_ptr<AbstPopupWindow_t> marker;
    if (imageList) marker = std::make_unique<IconPipWindow_t>(at, *imageList, imageIndex);
    else marker = std::make_unique<PipWindow_t>(at, false);
    // The marker goes first so that the text stays readable where the two overlap.
    marker->DrawUnsaved(dc, *window);
    text.DrawUnsaved(dc, *window);
    return true;
}

} // namespace map
