// PAL_Dc.cpp - pens, brushes, fonts, regions, bitmaps and the device context over QPainter.
#include "pal/gui/PAL_Dc.h"

#include "pal/PAL_Thread.h"
#include "pal/gui/PAL_Window.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace pal::gui {

namespace {
// One error slot per thread, shared by the contexts used on that thread. Calls that fail write it
// before they return, and a call that succeeds leaves it as it was, so LastError is meaningful
// just after a call that reported or implied failure.
thread_local std::uint32_t t_lastError = kDcErrorNone;
// A kept thread's next entry starts without the last entry's drawing error.
[[maybe_unused]] const bool g_lastErrorReset = (pal::AddThreadEntryReset([] { t_lastError = kDcErrorNone; }), true);

// Shifts the points by origin while converting. Dc_t::Polygon passes its viewport origin to get
// device points; regions pass a zero origin and so stay in the coordinates they were given.
QPolygon ToPolygon(const std::vector<Point_t>& points, Point_t origin)
{
    QPolygon poly;
    poly.reserve(static_cast<int>(points.size()));
    for (const Point_t& p : points) poly << QPoint(p.x + origin.x, p.y + origin.y);
    return poly;
}

// An empty rectangle is neutral here. Bounds that start as {} joined with {10,10,20,20} give
// {10,10,20,20}; a plain min/max would stretch them to {0,0,20,20}.
Rect_t Union(const Rect_t& a, const Rect_t& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Puts reversed edges in order, so {50,10,20,40} becomes {20,10,50,40}. The later width, height
// and emptiness tests count on this.
Rect_t Normalized(const Rect_t& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Maps a blit operation to the painter mode used by DrawImage. Operations without a case fall back
// to a plain copy that replaces the destination without blending.
QPainter::CompositionMode ModeOf(Rop_t rop)
{
    switch (rop) {
    case Rop_t::kSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case Rop_t::kSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case Rop_t::kSrcInvert: case Rop_t::kPatInvert: return QPainter::RasterOp_SourceXorDestination;
    case Rop_t::kNotSrcCopy: return QPainter::RasterOp_NotSource;
    case Rop_t::kDstInvert: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_Source;
    }
}
} // namespace

// The resulting colour is fully opaque; FromQColor drops alpha on the way back, so transparency
// does not survive a round trip through Color_t.
QColor ToQColor(Color_t c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
Color_t FromQColor(const QColor& c)
{
    return Rgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()));
}

// --- brushes

Brush_t Brush_t::Solid(Color_t color)
{
    Brush_t b;
    b.kind_ = Kind_t::kSolid;
    b.color_ = color;
    return b;
}

Brush_t Brush_t::Hatch(HatchStyle_t hatch, Color_t color)
{
    Brush_t b;
    b.kind_ = Kind_t::kHatch;
    b.hatch_ = hatch;
    b.color_ = color;
    return b;
}

// A null image yields a null brush, which FillRect treats as nothing to draw.
Brush_t Brush_t::Pattern(const QImage& pattern)
{
    Brush_t b;
    b.kind_ = pattern.isNull() ? Kind_t::kNull : Kind_t::kPattern;
    b.pattern_ = pattern;
    return b;
}

// Builds an 8 by 8 pattern from one byte per row, with the highest bit as the leftmost pixel: a
// row of 0x80 sets x = 0 and clears x = 1 to 7. The colours are fixed here, because the image is
// 32-bit and Prepare recolours just 1-bit patterns.
Brush_t Brush_t::MonoPattern(const std::uint8_t rows[8], Color_t setColor, Color_t clearColor)
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, ToQColor((rows[y] >> (7 - x)) & 1 ? setColor : clearColor));
    return Pattern(image);
}

QBrush Brush_t::ToQBrush() const
{
    switch (kind_) {
    case Kind_t::kSolid: return QBrush(ToQColor(color_));
    case Kind_t::kHatch: {
        Qt::BrushStyle style = Qt::HorPattern;
        switch (hatch_) {
        case HatchStyle_t::kHorizontal: style = Qt::HorPattern; break;
        case HatchStyle_t::kVertical: style = Qt::VerPattern; break;
        case HatchStyle_t::kFDiagonal: style = Qt::BDiagPattern; break;  // top-left to bottom-right strokes
        case HatchStyle_t::kBDiagonal: style = Qt::FDiagPattern; break;
        case HatchStyle_t::kCross: style = Qt::CrossPattern; break;
        case HatchStyle_t::kDiagCross: style = Qt::DiagCrossPattern; break;
        }
        return QBrush(ToQColor(color_), style);
    }
    case Kind_t::kPattern: return QBrush(pattern_);
    case Kind_t::kNull: break;
    }
    // Reached for a null brush: the painter then leaves interiors unfilled.
    return QBrush(Qt::NoBrush);
}

// --- fonts

LogFont_t DefaultGuiLogFont()
{
    LogFont_t f;
    // A negative height is taken by Font_t as the pixel size itself, so this is an 11 pixel font.
    f.height = -11;
    f.weight = 400;
    f.faceName = "DejaVu Sans";
    return f;
}

Font_t::Font_t() : Font_t(DefaultGuiLogFont()) {}

// Translates the logical font into a QFont but keeps the logical one as well, since ExtTextOut
// reads the escapement from it; that rotation is not carried by the QFont.
Font_t::Font_t(const LogFont_t& logFont) : logFont_(logFont)
{
    // The limit counts bytes, not characters. It is applied before the QFont is made so that both
    // descriptions name the same face.
    if (logFont_.faceName.size() > 31) logFont_.faceName.resize(31);
    font_ = QFont(QString::fromStdString(logFont_.faceName.empty() ? std::string("DejaVu Sans") : logFont_.faceName));
    // Height 0 keeps the default of 11. A negative height is the pixel size (-16 gives 16); a
    // positive one is a cell height of which four fifths are used (20 gives 16).
    int pixels = 11;
    if (logFont_.height < 0) pixels = -logFont_.height;
    else if (logFont_.height > 0) pixels = std::max(1, logFont_.height * 4 / 5);  // cell height holds the leading
    // QFont accepts just positive pixel sizes, hence the lower bound of 1.
    font_.setPixelSize(std::max(1, pixels));
    // Weight 0 means no preference and becomes 400; other values are forced into 1 to 1000 before
    // the cast.
    font_.setWeight(static_cast<QFont::Weight>(std::clamp(logFont_.weight == 0 ? 400 : logFont_.weight, 1, 1000)));
    font_.setItalic(logFont_.italic != 0);
    font_.setUnderline(logFont_.underline != 0);
    font_.setStrikeOut(logFont_.strikeOut != 0);
}

// --- regions

Region_t::Region_t(const Rect_t& rect) : region_(ToQRect(Normalized(rect))) {}

Region_t Region_t::Ellipse(const Rect_t& bounds) { return Region_t(QRegion(ToQRect(Normalized(bounds)), QRegion::Ellipse)); }

// The fill rule matters where edges cross: in a five-pointed star drawn in one stroke, winding
// includes the centre while the odd-even rule leaves it as a hole.
Region_t Region_t::Polygon(const std::vector<Point_t>& points, bool winding)
{
    return Region_t(QRegion(ToPolygon(points, {}), winding ? Qt::WindingFill : Qt::OddEvenFill));
}

// The result is computed as a new region before it is assigned, so a or b may be this same object.
// kCopy takes a and ignores b.
void Region_t::Combine(const Region_t& a, const Region_t& b, RegionOp_t op)
{
    switch (op) {
    case RegionOp_t::kAnd: region_ = a.region_.intersected(b.region_); break;
    case RegionOp_t::kOr: region_ = a.region_.united(b.region_); break;
    case RegionOp_t::kXor: region_ = a.region_.xored(b.region_); break;
    case RegionOp_t::kDiff: region_ = a.region_.subtracted(b.region_); break;
    case RegionOp_t::kCopy: region_ = a.region_; break;
    }
}

// An empty region gives the zero rectangle, whatever position it had before it became empty.
Rect_t Region_t::GetBox() const { return region_.isEmpty() ? Rect_t{} : FromQRect(region_.boundingRect()); }

// --- bitmaps and image lists

Bitmap_t::Bitmap_t(std::int32_t width, std::int32_t height)
{
    // A width or height that is not positive leaves the image null, and SelectBitmap then gives
    // the context no target.
    if (width > 0 && height > 0) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(Qt::black);
    }
}

Bitmap_t Bitmap_t::DibSection(std::int32_t width, std::int32_t height)
{
    Bitmap_t b;
    if (width > 0 && height > 0) {
        b.image_ = QImage(width, height, QImage::Format_RGB32);
        b.image_.fill(0);
    }
    return b;
}

Bitmap_t Bitmap_t::Monochrome(std::int32_t width, std::int32_t height)
{
    Bitmap_t b;
    if (width > 0 && height > 0) {
        b.image_ = QImage(width, height, QImage::Format_Mono);
        // Bit 0 shows as black and bit 1 as white when the image is read directly. When it is the
        // source of a rectangle DrawImage or a blit, this table is replaced by the context's text
        // and background colours.
        b.image_.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        b.image_.fill(0);
    }
    return b;
}

Color_t Bitmap_t::GetPixel(std::int32_t x, std::int32_t y) const
{
    // The return value for a point outside the bitmap; a null bitmap has no valid point and ends
    // here too.
    if (!image_.valid(x, y)) return 0xFFFFFFFFu;
    return FromQColor(image_.pixelColor(x, y));
}

void Bitmap_t::SetPixel(std::int32_t x, std::int32_t y, Color_t color)
{
    if (image_.valid(x, y)) image_.setPixelColor(x, y, ToQColor(color));
}

// The first image fixes the list's size if none is set. Later images keep their own dimensions:
// they are neither scaled nor rejected. Returns the new image's index.
std::int32_t ImageList_t::Add(const QImage& image)
{
    images_.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    if (size_.cx == 0) size_ = {image.width(), image.height()};
    return static_cast<std::int32_t>(images_.size()) - 1;
}

// Cuts a horizontal strip into cells and returns the index of the first one, or -1 when the strip
// is null or narrower than a cell. With no size set, cells are squares of the strip's height: a 70
// by 16 strip gives four 16 by 16 images, and the last 6 columns are dropped.
std::int32_t ImageList_t::AddStrip(const QImage& strip, std::optional<Color_t> transparent)
{
    if (strip.isNull()) return -1;
    if (size_.cx <= 0) size_ = {strip.height(), strip.height()};
    if (size_.cy <= 0) size_.cy = strip.height();
    const std::int32_t first = GetCount();
    const int count = strip.width() / size_.cx;
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < count; ++i) {
        // The copy is a separate image, so clearing key pixels leaves the strip alone. Rows below
        // the strip's height, when cells are taller than it, come out as zero, which is
        // transparent in this format.
        QImage one = argb.copy(i * size_.cx, 0, size_.cx, size_.cy);
        if (transparent) {
            // The key is compared on red, green and blue with alpha masked out, and a match
            // becomes fully transparent. This happens before the conversion to premultiplied
            // alpha, which would change the colours of translucent pixels and spoil the
            // comparison.
            const QRgb key = qRgb(RedOf(*transparent), GreenOf(*transparent), BlueOf(*transparent));
            for (int y = 0; y < one.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(one.scanLine(y));
                for (int x = 0; x < one.width(); ++x)
                    if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) line[x] = 0;
            }
        }
        images_.push_back(one.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return count > 0 ? first : -1;
}

// A bad index yields a shared null image instead of failing, so callers test isNull(), as Draw
// does.
const QImage& ImageList_t::Get(std::int32_t index) const
{
    static const QImage none;
    if (index < 0 || index >= GetCount()) return none;
    return images_[static_cast<std::size_t>(index)];
}

// Draws straight on the context's painter without Prepare, so the clipping the painter holds at
// that moment applies. The viewport origin is therefore added here by hand, and save/restore keeps
// the composition mode from leaking into later drawing.
void ImageList_t::Draw(Dc_t& dc, std::int32_t index, Point_t at) const
{
    const QImage& image = Get(index);
    if (image.isNull()) return;
    QPainter& p = dc.Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(at.x + dc.GetViewportOrg().x, at.y + dc.GetViewportOrg().y), image);
    p.restore();
}

// --- the device context

struct Dc_t::State_t {
    // Save fills this struct by position, so the member order must match its initializer list.
    // Neighbours of the same type, such as textColor and bkColor or origin and current, would swap
    // without a compile error. The target is not part of the snapshot, so Restore does not change
    // it.
    Pen_t pen;
    Brush_t brush;
    Font_t font;
    Color_t textColor, bkColor;
    BkMode_t bkMode;
    std::uint32_t textAlign;
    Rop2_t rop2;
    Point_t origin, current;
    // No value means unclipped, which differs from an empty region, where nothing may be drawn.
    std::optional<QRegion> clip;
};

Dc_t::Dc_t() = default;

// The image is not owned: it has to outlive the context or be replaced through SetTarget first.
Dc_t::Dc_t(QImage* target) : target_(target) {}

Dc_t::~Dc_t() { End(); }

std::uint32_t Dc_t::LastError() noexcept { return t_lastError; }

Size_t Dc_t::GetTargetSize() const noexcept
{
    return target_ ? Size_t{target_->width(), target_->height()} : Size_t{};
}

void Dc_t::SetTarget(QImage* target)
{
    // The painter is still open on the old image and has to be closed before the pointer changes;
    // the next Painter() call opens one on the new target.
    End();
    target_ = target;
}

// Opens the painter on first use and keeps it for later calls, so its settings carry over between
// draws; Prepare resets them from the members. With no usable target the painter exists but is
// inactive, which is why the drawing calls check target_ first.
QPainter& Dc_t::Painter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (target_ && !target_->isNull()) painter_->begin(target_);
    }
    return *painter_;
}

// Closing the painter loses no context state, because pen, brush, colours and clip live in
// members. Calling it again without a painter does nothing.
void Dc_t::End()
{
    if (painter_) {
        if (painter_->isActive()) painter_->end();
        painter_.reset();
    }
}

// The setters hand back the previous value so the caller can select it again afterwards. They
// change members, not the painter; the next Prepare carries the change over.
Pen_t Dc_t::SelectPen(const Pen_t& pen) { return std::exchange(pen_, pen); }
Brush_t Dc_t::SelectBrush(const Brush_t& brush) { return std::exchange(brush_, brush); }
Font_t Dc_t::SelectFont(const Font_t& font) { return std::exchange(font_, font); }

// Points the context at the bitmap's own image, so the bitmap must stay alive while it is
// selected. A null pointer or a null bitmap leaves the context without a target.
Bitmap_t* Dc_t::SelectBitmap(Bitmap_t* bitmap)
{
    Bitmap_t* previous = selected_;
    End();
    selected_ = bitmap;
    target_ = bitmap && !bitmap->IsNull() ? &bitmap->Image() : nullptr;
    return previous;
}

Color_t Dc_t::SetTextColor(Color_t color) { return std::exchange(textColor_, color); }
Color_t Dc_t::SetBkColor(Color_t color) { return std::exchange(bkColor_, color); }
BkMode_t Dc_t::SetBkMode(BkMode_t mode) { return std::exchange(bkMode_, mode); }
std::uint32_t Dc_t::SetTextAlign(std::uint32_t align) { return std::exchange(textAlign_, align); }
Rop2_t Dc_t::SetRop2(Rop2_t rop) { return std::exchange(rop2_, rop); }
// The clip is stored in device coordinates, so moving the origin shifts later drawing but not an
// existing clip.
Point_t Dc_t::SetViewportOrg(Point_t origin) { return std::exchange(origin_, origin); }

// Returns the level for Restore, counted from 1.
int Dc_t::Save()
{
    saved_.push_back(std::make_unique<State_t>(State_t{pen_, brush_, font_, textColor_, bkColor_, bkMode_, textAlign_, rop2_, origin_, current_, clip_}));
    return static_cast<int>(saved_.size());
}

// A positive argument is a level from Save; a negative one counts back from the latest. With three
// levels saved, -1 means 3 + 1 - 1 = level 3 and -3 means level 1. Zero or a level out of range
// returns false and changes nothing.
bool Dc_t::Restore(int saved)
{
    if (saved < 0) saved = static_cast<int>(saved_.size()) + 1 + saved;
    if (saved < 1 || saved > static_cast<int>(saved_.size())) return false;
    // Copied out first, because the resize below destroys this level along with those saved after
    // it.
    const State_t s = *saved_[static_cast<std::size_t>(saved - 1)];
    saved_.resize(static_cast<std::size_t>(saved - 1));
    pen_ = s.pen; brush_ = s.brush; font_ = s.font; textColor_ = s.textColor; bkColor_ = s.bkColor;
    bkMode_ = s.bkMode; textAlign_ = s.textAlign; rop2_ = s.rop2; origin_ = s.origin; current_ = s.current; clip_ = s.clip;
    return true;
}

QPen Dc_t::MakeQPen() const
{
    if (pen_.style == PenStyle_t::kNull) return QPen(Qt::NoPen);
    QColor color = ToQColor(pen_.color);
    // The black and white operations are done by replacing the pen colour, so ApplyRop can let
    // them fall through to ordinary drawing.
    if (rop2_ == Rop2_t::kBlack) color = Qt::black;
    else if (rop2_ == Rop2_t::kWhite) color = Qt::white;
    else if (rop2_ == Rop2_t::kNot) color = Qt::white;  // any source: NOT dest ignores it
    QPen pen(color);
    // Width 0 is Qt's cosmetic pen, one device pixel wide; widths of 1 or less map to it.
    pen.setWidth(pen_.width <= 1 ? 0 : pen_.width);
    switch (pen_.style) {
    case PenStyle_t::kDash: pen.setStyle(Qt::DashLine); break;
    case PenStyle_t::kDot: pen.setStyle(Qt::DotLine); break;
    case PenStyle_t::kDashDot: pen.setStyle(Qt::DashDotLine); break;
    case PenStyle_t::kDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    // A flat cap stops the stroke at its end point. QPen's default square cap would run on by half
    // the pen width.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void Dc_t::ApplyRop(QPainter& p) const
{
    switch (rop2_) {
    case Rop2_t::kNot: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case Rop2_t::kXorPen: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case Rop2_t::kMaskPen: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case Rop2_t::kMergePen: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case Rop2_t::kNotCopyPen: p.setCompositionMode(QPainter::RasterOp_NotSource); break;
    default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

namespace {

// A text call clips to its rectangle; later calls that draw without preparing the painter
// (image lists) must find the context's own clipping again.
struct DcClipBack_t {
    QPainter& painter;
    const std::optional<QRegion>& clip;
    ~DcClipBack_t()
    {
        if (clip) painter.setClipRegion(*clip);
        else painter.setClipping(false);
    }
};

} // namespace

// Brings the long-lived painter in line with the context's members before a draw; callers then
// override single settings. Without forFill the brush is cleared but the background mode stays as
// the last fill left it, which the text calls have to allow for.
void Dc_t::Prepare(bool forFill)
{
    QPainter& p = Painter();
    p.setRenderHint(QPainter::Antialiasing, false);
    ApplyRop(p);
    p.setPen(MakeQPen());
    if (forFill) {
        QBrush brush = brush_.ToQBrush();
        // A 1-bit pattern takes its colours at the moment of use: 0 bits the current text colour,
        // 1 bits the current background colour. Changing either colour thus affects the next fill
        // without selecting the brush again.
        if (brush_.GetKind() == Brush_t::Kind_t::kPattern && brush_.GetPattern().depth() == 1) {
            QImage pattern = brush_.GetPattern().convertToFormat(QImage::Format_Mono);
            pattern.setColorTable({ToQColor(textColor_).rgb(), ToQColor(bkColor_).rgb()});
            brush = QBrush(pattern.convertToFormat(QImage::Format_RGB32));
        }
        p.setBrush(brush);
        p.setBackground(ToQColor(bkColor_));
        p.setBackgroundMode(bkMode_ == BkMode_t::kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    // Both branches are needed because the painter persists: an earlier call may have left a clip
    // that no longer applies.
    if (clip_) p.setClipRegion(*clip_);
    else p.setClipping(false);
}

// Records a drawn area in device coordinates, cut to the target and to the clip's bounding box.
// The result may cover more than was painted, for example when the clip is not a rectangle. The
// bounds grow just while enabled, but Touched is told regardless.
void Dc_t::Account(const Rect_t& r)
{
    Rect_t d = Normalized(r);
    if (target_) {
        d = {std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, target_->width()), std::min(d.bottom, target_->height())};
    }
    if (clip_) {
        const QRect c = clip_->boundingRect();
        // The right edge is computed as left + width because QRect::right() is inclusive: a clip
        // starting at 10 and 5 wide ends at 15 here, while right() would say 14.
        d = {std::max(d.left, c.left()), std::max(d.top, c.top()), std::min(d.right, c.left() + c.width()), std::min(d.bottom, c.top() + c.height())};
    }
    if (d.IsEmpty()) return;
    if (boundsOn_) bounds_ = Union(bounds_, d);
    Touched(d);
}

// Bounds are gathered in device coordinates and returned relative to the current viewport origin.
// Empty bounds come back as the zero rectangle, without the shift.
Rect_t Dc_t::GetBounds() const noexcept
{
    return bounds_.IsEmpty() ? Rect_t{} : bounds_.Offset(-origin_.x, -origin_.y);
}

// Switching off stops the gathering but keeps what was collected; ResetBounds clears it.
void Dc_t::EnableBounds(bool enable) { boundsOn_ = enable; }
void Dc_t::ResetBounds() { bounds_ = {}; }

Point_t Dc_t::MoveTo(Point_t p) { return std::exchange(current_, p); }

// The current position moves to the end point even when nothing is drawn: without a target, with a
// null pen, with kNop, or for a line of zero length.
void Dc_t::LineTo(Point_t to)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; current_ = to; return; }
    if (rop2_ != Rop2_t::kNop && pen_.style != PenStyle_t::kNull) {
        Prepare(false);
        const QPoint a = Device(current_), b = Device(to);
        // The end point itself is not drawn.
        if (a != b) {
            QPainterPath path;
            path.moveTo(a);
            path.lineTo(b);
            if (pen_.width <= 1) {
                // One-pixel lines: every pixel of the segment but the last, once (XOR-safe).
                const int dx = b.x() - a.x(), dy = b.y() - a.y();
                // The longer axis sets the number of pixels. As a and b differ, this is at least 1
                // and the divisions below cannot be by zero.
                const int steps = std::max(std::abs(dx), std::abs(dy));
                QPainter& p = Painter();
                const QPen pen = p.pen();
                p.setPen(Qt::NoPen);
                p.setBrush(pen.color());
                if (pen_.style == PenStyle_t::kSolid || pen_.style == PenStyle_t::kInsideFrame) {
                    // From (0,0) to (4,2) there are 4 steps, giving (0,0), (1,1), (2,1) and (3,2);
                    // (4,2) is left out. The longer axis advances by one pixel a step, so no pixel
                    // is hit twice.
                    for (int i = 0; i < steps; ++i) {
                        const int x = a.x() + static_cast<int>(std::lround(static_cast<double>(dx) * i / steps));
                        const int y = a.y() + static_cast<int>(std::lround(static_cast<double>(dy) * i / steps));
                        p.fillRect(QRect(x, y, 1, 1), pen.color());
                    }
                } else {
                    // Dashed and dotted styles need the real pen, which was taken off the painter
                    // above.
                    p.setPen(pen);
                    p.drawLine(a, b);
                }
            } else {
                Painter().drawLine(a, b);
            }
            // The margin covers the pen's thickness, and the extra 1 makes the right and bottom
            // edges exclusive. For (0,0) to (4,2) with width 1 this reports {-1,-1,6,4}, which
            // Account then cuts to the target.
            const int w = std::max(1, pen_.width);
            Account({std::min(a.x(), b.x()) - w, std::min(a.y(), b.y()) - w, std::max(a.x(), b.x()) + w + 1, std::max(a.y(), b.y()) + w + 1});
        }
    }
    current_ = to;
}

// Chains LineTo, then puts the current position back, so the caller's position is unaffected.
// Because LineTo omits its end pixel, a joint is drawn by the segment that starts there, and the
// last point stays undrawn.
void Dc_t::Polyline(const std::vector<Point_t>& points)
{
    if (points.size() < 2) return;
    const Point_t saved = current_;
    current_ = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i]);
    current_ = saved;
}

// Fills with the selected brush and outlines with the selected pen; Qt joins the last point to the
// first, so the caller need not repeat it.
void Dc_t::Polygon(const std::vector<Point_t>& points, bool winding)
{
    if (points.size() < 2) return;
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    Prepare(true);
    const QPolygon poly = ToPolygon(points, origin_);
    Painter().drawPolygon(poly, winding ? Qt::WindingFill : Qt::OddEvenFill);
    const int w = std::max(1, pen_.width);
    Account(FromQRect(poly.boundingRect()).Inflate(w, w));
}

void Dc_t::Rectangle(const Rect_t& rect)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    const Rect_t r = Device(Normalized(rect));
    if (r.IsEmpty()) return;
    Prepare(true);
    QPainter& p = Painter();
    if (pen_.style == PenStyle_t::kNull) {
        // Without a pen the fill covers one pixel less each way.
        p.setPen(Qt::NoPen);
        p.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    } else if (pen_.width <= 1) {
        // The right and bottom edges are exclusive, while a QPainter outline covers one pixel more
        // than its width. {0,0,10,5} is drawn as a 9 by 4 outline, which touches x 0 to 9 and y 0
        // to 4.
        p.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    } else {
        const int w = pen_.width;
        // A wide outline is centred on its path, so the path is inset by half the pen to keep the
        // stroke within the rectangle. With width 4 on 0 to 20 it runs from 2 to 18 and paints 0
        // to 4 and 16 to 20.
        p.drawRect(QRectF(r.left + w / 2.0, r.top + w / 2.0, r.Width() - w, r.Height() - w));
    }
    Account(r);
}

void Dc_t::Ellipse(const Rect_t& rect)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    const Rect_t r = Device(Normalized(rect));
    Prepare(true);
    // One less each way for the same reason as in Rectangle: the outline's last pixel must fall
    // inside the exclusive edge.
    Painter().drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    Account(r);
}

// Draws counterclockwise from the direction of start to that of end, seen from the centre; the two
// points need not lie on the curve. In bounds {0,0,100,100}, start (100,50) and end (50,0) give 0
// and 90 degrees, the upper right quarter.
void Dc_t::Arc(const Rect_t& bounds, Point_t start, Point_t end)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    const Rect_t r = Device(Normalized(bounds));
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // The vertical difference is negated because y grows downwards on the target, while drawArc
    // measures angles counterclockwise.
    const double a0 = std::atan2(-(start.y + origin_.y - cy), start.x + origin_.x - cx) * 180.0 / M_PI;
    const double a1 = std::atan2(-(end.y + origin_.y - cy), end.x + origin_.x - cx) * 180.0 / M_PI;
    // The span is brought above zero by whole turns, so equal directions give 360 degrees, the
    // complete ellipse.
    double span = a1 - a0;
    while (span <= 0) span += 360.0;
    Prepare(false);
    // drawArc takes its angles in sixteenths of a degree: 90 degrees is passed as 1440.
    Painter().drawArc(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1), static_cast<int>(std::lround(a0 * 16)),
                      static_cast<int>(std::lround(span * 16)));
    Account(r.Inflate(std::max(1, pen_.width), std::max(1, pen_.width)));
}

void Dc_t::FillRect(const Rect_t& rect, const Brush_t& brush)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    if (brush.GetKind() == Brush_t::Kind_t::kNull) return;
    const Rect_t r = Device(Normalized(rect));
    if (r.IsEmpty()) return;
    // Prepare reads the members, so the given brush and plain copying are swapped in for this one
    // fill and put back below. The selected Rop2_t therefore has no influence on the result. A
    // return added between the swap and the restore would leave the context changed.
    const Brush_t saved = std::exchange(brush_, brush);
    const Rop2_t savedRop = std::exchange(rop2_, Rop2_t::kCopyPen);
    Prepare(true);
    QPainter& p = Painter();
    // In opaque mode the gaps between hatch strokes show the background colour, laid down first as
    // a solid fill.
    if (brush.GetKind() == Brush_t::Kind_t::kHatch && bkMode_ == BkMode_t::kOpaque)
        p.fillRect(ToQRect(r), ToQColor(bkColor_));
    p.fillRect(ToQRect(r), p.brush());
    brush_ = saved;
    rop2_ = savedRop;
    Account(r);
}

void Dc_t::FillSolidRect(const Rect_t& rect, Color_t color) { FillRect(rect, Brush_t::Solid(color)); }

void Dc_t::FillRegion(const Region_t& region, const Brush_t& brush)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    QRegion rg = region.GetQRegion().translated(origin_.x, origin_.y);
    const Brush_t saved = std::exchange(brush_, brush);
    Prepare(true);
    QPainter& p = Painter();
    // The rectangles of a QRegion do not overlap, so a pixel is filled once; this matters under
    // the XOR operation, since the selected Rop2_t stays in force here.
    for (const QRect& r : rg) p.fillRect(r, p.brush());
    brush_ = saved;
    Account(FromQRect(rg.boundingRect()));
}

// Draws four strips one pixel thick, just inside the rectangle: for {0,0,10,10} rows 0 and 9 and
// columns 0 and 9. The corners are filled twice, which does not toggle them because FillRect
// copies rather than XORs.
void Dc_t::FrameRect(const Rect_t& rect, const Brush_t& brush)
{
    const Rect_t r = Normalized(rect);
    FillRect({r.left, r.top, r.right, r.top + 1}, brush);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
    FillRect({r.left, r.top, r.left + 1, r.bottom}, brush);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, brush);
}

void Dc_t::Draw3dRect(const Rect_t& rect, Color_t topLeft, Color_t bottomRight)
{
    const Rect_t r = Normalized(rect);
    // The two light strips stop one pixel short, so the top-right and bottom-left corners belong
    // to the bottomRight colour. For {0,0,10,10} the top strip covers x 0 to 8 and the right strip
    // owns x = 9 from top to bottom.
    FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

// Covers the operations that need no source image. The painter mode comes from rop and replaces
// the one Prepare took from rop2_. An empty rectangle counts as success, before rop is looked at.
bool Dc_t::PatBlt(const Rect_t& rect, Rop_t rop)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return false; }
    const Rect_t r = Device(Normalized(rect));
    if (r.IsEmpty()) return true;
    Prepare(true);
    QPainter& p = Painter();
    switch (rop) {
    case Rop_t::kPatCopy: p.setCompositionMode(QPainter::CompositionMode_Source); p.fillRect(ToQRect(r), p.brush()); break;
    case Rop_t::kPatInvert: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); p.fillRect(ToQRect(r), p.brush()); break;
    // Inverting depends on the destination alone; white is just a source the mode ignores.
    case Rop_t::kDstInvert: p.setCompositionMode(QPainter::RasterOp_NotDestination); p.fillRect(ToQRect(r), Qt::white); break;
    case Rop_t::kBlackness: p.setCompositionMode(QPainter::CompositionMode_Source); p.fillRect(ToQRect(r), Qt::black); break;
    case Rop_t::kWhiteness: p.setCompositionMode(QPainter::CompositionMode_Source); p.fillRect(ToQRect(r), Qt::white); break;
    default: t_lastError = kDcErrorInvalidParameter; return false;
    }
    Account(r);
    return true;
}

// Reads the target itself, so the clip plays no part. A missing target or a point outside it gives
// 0xFFFFFFFF.
Color_t Dc_t::GetPixel(Point_t p) const
{
    const QPoint d = Device(p);
    if (!target_ || !target_->valid(d)) return 0xFFFFFFFFu;
    return FromQColor(target_->pixelColor(d));
}

void Dc_t::SetPixel(Point_t p, Color_t color)
{
    const QPoint d = Device(p);
    if (!target_ || !target_->valid(d)) return;
    // The pixel is written without the painter, so the clip has to be checked by hand.
    if (clip_ && !clip_->contains(d)) return;
    // The image is about to be changed directly, so the painter must not stay open on it. The next
    // drawing call opens a new one.
    End();
    target_->setPixelColor(d, ToQColor(color));
    Account({d.x(), d.y(), d.x() + 1, d.y() + 1});
}

void Dc_t::TextOut(Point_t at, const std::string& text) { ExtTextOut(at, 0, nullptr, text); }

void Dc_t::ExtTextOut(Point_t at, std::uint32_t options, const Rect_t* rect, const std::string& text)
{
    if (!target_) { t_lastError = kDcErrorNoTarget; return; }
    const QString t = QString::fromStdString(text);
    const QFontMetrics fm(font_.GetQFont());
    const int width = fm.horizontalAdvance(t);
    QPoint p = Device(at);
    // The horizontal choice is a field of two bits and is compared as a whole. For text 40 wide at
    // x = 100, right alignment starts it at 60 and centring at 80.
    const std::uint32_t h = textAlign_ & 6u;
    if (h == kTaRight) p.rx() -= width;
    else if (h == kTaCenter) p.rx() -= width / 2;
    // By default the point is the top of the text. With ascent 12, descent 3 and y = 100 the
    // baseline is 112, for bottom alignment 97, and for baseline alignment 100. The baseline flag
    // is tested first, with its bits compared in full, before the looser test for bottom.
    int baseline = p.y() + fm.ascent();
    if ((textAlign_ & kTaBaseline) == kTaBaseline) baseline = p.y();
    else if (textAlign_ & kTaBottom) baseline = p.y() - fm.descent();
    const QRect textRect(p.x(), baseline - fm.ascent(), width, fm.height());
    Prepare(false);
    QPainter& painter = Painter();
    const DcClipBack_t clipBack{painter, clip_};
    // Text is blended normally, whatever Rop2_t is selected.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The opaque background is filled below; the painter's own (left by a fill) must not add one.
    painter.setBackgroundMode(Qt::TransparentMode);
    // Prepare has just set or removed the context's clip, so the rectangle either narrows it or
    // stands alone. This comes before the background fill so that the fill is clipped as well.
    if (rect && (options & kEtoClipped)) painter.setClipRect(ToQRect(Device(*rect)), clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    // The opaque option fills the given rectangle whatever the background mode is. Otherwise just
    // the box of the text is filled, and that in opaque mode.
    if (rect && (options & kEtoOpaque)) painter.fillRect(ToQRect(Device(*rect)), ToQColor(bkColor_));
    else if (bkMode_ == BkMode_t::kOpaque) painter.fillRect(textRect, ToQColor(bkColor_));
    painter.setFont(font_.GetQFont());
    painter.setPen(ToQColor(textColor_));
    if (font_.GetLogFont().escapement != 0) {
        painter.save();
        painter.translate(p.x(), baseline);
        // Escapement counts tenths of a degree counterclockwise, while QPainter turns clockwise
        // for positive angles. A value of 900 becomes -90 and the text runs upwards from its
        // starting point on the baseline.
        painter.rotate(-font_.GetLogFont().escapement / 10.0);
        painter.drawText(QPoint(0, 0), t);
        painter.restore();
        // Turned text may extend in whichever direction from its start, so the reported area grows
        // by the text's width on each side.
        Account(FromQRect(textRect).Inflate(width, width));
    } else {
        painter.drawText(QPoint(p.x(), baseline), t);
        Account(rect && (options & kEtoOpaque) ? Device(*rect) : FromQRect(textRect));
    }
}

// Draws or, with kDtCalcRect, measures, and returns the height of the text. Centring wins over
// right alignment when both are set, and the vertical alignment flags count just together with
// kDtSingleLine.
std::int32_t Dc_t::DrawText(const std::string& text, Rect_t& rect, std::uint32_t flags)
{
    QString t = QString::fromStdString(text);
    const QFontMetrics fm(font_.GetQFont());
    int qflags = 0;
    if (flags & kDtCenter) qflags |= Qt::AlignHCenter;
    else if (flags & kDtRight) qflags |= Qt::AlignRight;
    else qflags |= Qt::AlignLeft;
    if (flags & kDtSingleLine) {
        qflags |= Qt::TextSingleLine;
        if (flags & kDtVCenter) qflags |= Qt::AlignVCenter;
        else if (flags & kDtBottom) qflags |= Qt::AlignBottom;
        else qflags |= Qt::AlignTop;
    } else {
        qflags |= Qt::AlignTop;
    }
    if (flags & kDtWordBreak) qflags |= Qt::TextWordWrap;
    if (flags & kDtExpandTabs) qflags |= Qt::TextExpandTabs;
    if (!(flags & kDtNoPrefix)) qflags |= Qt::TextShowMnemonic;
    const Rect_t r = Normalized(rect);
    // Shortening takes the mnemonic flag along so that a prefix character which will not be shown
    // is not counted in the width. It is skipped when measuring, which wants the size of the full
    // text.
    if ((flags & kDtEndEllipsis) && !(flags & kDtCalcRect)) t = fm.elidedText(t, Qt::ElideRight, r.Width(), qflags & Qt::TextShowMnemonic);
    if ((flags & kDtPathEllipsis) && !(flags & kDtCalcRect)) t = fm.elidedText(t, Qt::ElideMiddle, r.Width(), qflags & Qt::TextShowMnemonic);
    // Measuring needs no target and draws nothing. Left and top stay, right and bottom are set
    // from the size: {10,20,110,0} with word break has a wrap width of 100, and if the text
    // measures 90 by 30 it becomes {10,20,100,50}. Without word break the large limit keeps lines
    // from wrapping.
    if (flags & kDtCalcRect) {
        const int limit = (flags & kDtWordBreak) ? std::max(1, r.Width()) : 100000;
        const QRect b = fm.boundingRect(QRect(0, 0, limit, 100000), qflags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), t);
        rect.right = rect.left + b.width();
        rect.bottom = rect.top + b.height();
        return b.height();
    }
    if (!target_) { t_lastError = kDcErrorNoTarget; return 0; }
    const Rect_t d = Device(r);
    Prepare(false);
    QPainter& painter = Painter();
    const DcClipBack_t clipBack{painter, clip_};
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Text is cut to the rectangle unless the caller opts out; the context's own clip, set by
    // Prepare, holds in both cases.
    if (!(flags & kDtNoClip)) painter.setClipRect(ToQRect(d), clip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setBackgroundMode(Qt::TransparentMode);  // as in ExtTextOut
    painter.setFont(font_.GetQFont());
    painter.setPen(ToQColor(textColor_));
    QRect bounding;
    if (bkMode_ == BkMode_t::kOpaque) {
        // The background goes behind the area the text will occupy, not behind the whole
        // rectangle, and has to be filled before the text is drawn.
        const QRect b = fm.boundingRect(ToQRect(d), qflags, t);
        painter.fillRect(b, ToQColor(bkColor_));
    }
    painter.drawText(ToQRect(d), qflags, t, &bounding);
    Account(FromQRect(bounding));
    return bounding.height();
}

// Measures with the selected font and needs no target. The height is that of the font, so empty
// text has width 0 but still a height.
Size_t Dc_t::GetTextExtent(const std::string& text) const
{
    const QFontMetrics fm(font_.GetQFont());
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

TextMetrics_t Dc_t::GetTextMetrics() const
{
    const QFontMetrics fm(font_.GetQFont());
    TextMetrics_t m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    // The part of the line height beyond the nominal size: a font of 11 pixels with a height of 14
    // has 3. It is held at zero or above, as is the external leading, which Qt may report as
    // negative.
    m.internalLeading = std::max(0, fm.height() - font_.GetQFont().pixelSize());
    m.externalLeading = std::max(0, fm.leading());
    m.aveCharWidth = fm.averageCharWidth();
    m.maxCharWidth = fm.maxWidth();
    return m;
}

// The region is copied, so the caller may change or drop its own. It is taken as device
// coordinates without adding the viewport origin, unlike the two rectangle calls below. Null
// removes the clip.
void Dc_t::SelectClipRegion(const Region_t* region)
{
    if (!region) clip_.reset();
    else clip_ = region->GetQRegion();
}

void Dc_t::IntersectClipRect(const Rect_t& rect)
{
    const QRegion r(ToQRect(Device(Normalized(rect))));
    // Without a clip so far, the new one is also limited to the target's area, if there is a
    // target.
    if (clip_) clip_ = clip_->intersected(r);
    else if (target_) clip_ = r.intersected(QRect(0, 0, target_->width(), target_->height()));
    else clip_ = r;
}

void Dc_t::ExcludeClipRect(const Rect_t& rect)
{
    const QRegion r(ToQRect(Device(Normalized(rect))));
    // Having no clip means the whole target is open, so that area is the starting point for the
    // subtraction. Without a target the start is empty and so is the resulting clip.
    const QRegion all = clip_ ? *clip_ : QRegion(target_ ? QRect(0, 0, target_->width(), target_->height()) : QRect());
    clip_ = all.subtracted(r);
}

// False means unclipped and leaves region alone. The region is in device coordinates, as
// SelectClipRegion expects, so the pair can be used to save and restore a clip.
bool Dc_t::GetClipRegion(Region_t& region) const
{
    if (!clip_) return false;
    region = Region_t(*clip_);
    return true;
}

// Answers in logical coordinates: for an unclipped 100 by 50 target with its origin at (10,10) the
// box is {-10,-10,90,40}.
Rect_t Dc_t::GetClipBox() const
{
    Rect_t box;
    if (clip_) box = clip_->isEmpty() ? Rect_t{} : FromQRect(clip_->boundingRect());
    else if (target_) box = {0, 0, target_->width(), target_->height()};
    return box.IsEmpty() ? Rect_t{} : box.Offset(-origin_.x, -origin_.y);
}

// dest is logical and gets the viewport origin added; from is in the image's own pixels. The image
// is scaled when the two sizes differ.
bool Dc_t::DrawImage(const Rect_t& dest, const QImage& image, const Rect_t& from, Rop_t rop)
{
    if (!target_ || image.isNull()) { t_lastError = kDcErrorNoTarget; return false; }
    const Rect_t d = Device(dest);
    QImage source = image;
    if (image.depth() == 1) {
        // Monochrome to colour: 0 bits the text colour, 1 bits the background colour.
        source = image.convertToFormat(QImage::Format_Mono);
        source.setColorTable({ToQColor(textColor_).rgb(), ToQColor(bkColor_).rgb()});
        source = source.convertToFormat(QImage::Format_RGB32);
    }
    // Drawing a target onto itself must read from a snapshot, or overlapping areas would pick up
    // pixels already overwritten. The cache key also catches a second QImage object that shares
    // the target's data.
    if (&image == target_ || image.cacheKey() == target_->cacheKey()) source = image.copy(ToQRect(from));
    else source = source.copy(ToQRect(from));
    QPainter& p = Painter();
    p.save();
    // Prepare is not used here, so the context's clip has to be set on the painter explicitly;
    // save/restore then brings back the previous settings.
    if (clip_) p.setClipRegion(*clip_);
    else p.setClipping(false);
    p.setCompositionMode(ModeOf(rop));
    if (d.Width() == from.Width() && d.Height() == from.Height()) p.drawImage(QPoint(d.left, d.top), source);
    else p.drawImage(ToQRect(d), source);
    p.restore();
    Account(d);
    return true;
}

bool Dc_t::DrawImage(Point_t dest, const QImage& image)
{
    if (!target_ || image.isNull()) { t_lastError = kDcErrorNoTarget; return false; }
    const QPoint d = Device(dest);
    QPainter& p = Painter();
    p.save();
    if (clip_) p.setClipRegion(*clip_);
    else p.setClipping(false);
    // This overload blends by the image's alpha, whereas the rectangle overload applies a raster
    // operation.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(d, image);
    p.restore();
    Account({d.x(), d.y(), d.x() + image.width(), d.y() + image.height()});
    return true;
}

bool Dc_t::BitBlt(Point_t dest, Size_t size, const Dc_t& source, Point_t from, Rop_t rop)
{
    // These operations ignore the source, so they are handed on before the source is checked and
    // work even when it has no target.
    if (rop == Rop_t::kPatCopy || rop == Rop_t::kPatInvert || rop == Rop_t::kDstInvert || rop == Rop_t::kBlackness || rop == Rop_t::kWhiteness)
        return PatBlt({dest.x, dest.y, dest.x + size.cx, dest.y + size.cy}, rop);
    if (!source.target_) { t_lastError = kDcErrorInvalidHandle; return false; }
    // The source's own viewport origin applies to the reading position: with origin (5,5), a from
    // of (10,0) reads from pixel (15,5).
    const Point_t s{from.x + source.origin_.x, from.y + source.origin_.y};
    return DrawImage({dest.x, dest.y, dest.x + size.cx, dest.y + size.cy}, *source.target_, {s.x, s.y, s.x + size.cx, s.y + size.cy}, rop);
}

bool Dc_t::StretchBlt(const Rect_t& dest, const Dc_t& source, const Rect_t& from, Rop_t rop)
{
    if (!source.target_) { t_lastError = kDcErrorInvalidHandle; return false; }
    return DrawImage(dest, *source.target_, from.Offset(source.origin_.x, source.origin_.y), rop);
}

std::int32_t Dc_t::GetDeviceCaps(DeviceCap_t cap) const
{
    const Size_t size = GetTargetSize();
    switch (cap) {
    case DeviceCap_t::kHorzRes: return size.cx;
    case DeviceCap_t::kVertRes: return size.cy;
    // Converts pixels to millimetres at 25.4 to the inch: 960 pixels at 96 dpi are 254.
    case DeviceCap_t::kHorzSize: return static_cast<std::int32_t>(std::lround(size.cx * 25.4 / dpi_));
    case DeviceCap_t::kVertSize: return static_cast<std::int32_t>(std::lround(size.cy * 25.4 / dpi_));
    case DeviceCap_t::kLogPixelsX: case DeviceCap_t::kLogPixelsY: return dpi_;
    case DeviceCap_t::kBitsPixel: return 32;
    case DeviceCap_t::kPlanes: return 1;
    case DeviceCap_t::kRasterCaps: return kRcBitBlt | kRcStretchBlt | kRcStretchDib;
    case DeviceCap_t::kNumColors: return -1;
    }
    return 0;
}

// --- the client context

ClientDc_t::ClientDc_t(Window_t& window) : window_(window.Id())
{
    // Drawing goes straight to the window's surface. The window is remembered by id rather than by
    // pointer, since it may be gone when this context ends.
    SetTarget(window.Surface());
}

ClientDc_t::~ClientDc_t()
{
    // The painter is closed before the window is asked to flush, so drawing on the surface has
    // finished by then.
    End();
    if (touched_.IsEmpty()) return;
    // Looking the window up again by id skips the flush if it no longer exists.
    if (Window_t* w = Window_t::FromId(window_)) w->Flush(touched_);
}

// Called from Account with device rectangles already cut to the surface and clip. They merge into
// one bounding rectangle, so two small marks in opposite corners flush the whole area between
// them.
void ClientDc_t::Touched(const Rect_t& r) { touched_ = Union(touched_, r); }

} // namespace pal::gui
