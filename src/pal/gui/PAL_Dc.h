#ifndef PAL_DC_H
#define PAL_DC_H
// PAL_Dc.h - drawing: pens, brushes, fonts, regions, bitmaps (QImage) and the device context
// over a QPainter. A device context draws on an image: a window's retained image (ClientDc,
// and the context given to OnPaint), a bitmap selected into a memory context, or a printer page.
//
// Coordinates are device pixels. The raster operations, the XOR and mask drawing need an
// image target, which every target here is.

#include "pal/gui/PAL_GuiTypes.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pal::gui {

class Window_t;
class Dc_t;

enum class PenStyle_t : std::uint8_t { kSolid, kDash, kDot, kDashDot, kDashDotDot, kNull, kInsideFrame };

struct Pen_t {
    PenStyle_t style = PenStyle_t::kSolid;
    std::int32_t width = 0;     // 0 and 1: one pixel
    Color_t color = 0;
    friend bool operator==(const Pen_t& a, const Pen_t& b)
    {
        return a.style == b.style && a.width == b.width && a.color == b.color;
    }
};

enum class HatchStyle_t : std::uint8_t { kHorizontal, kVertical, kFDiagonal, kBDiagonal, kCross, kDiagCross };

class Brush_t {
public:
    enum class Kind_t : std::uint8_t { kSolid, kHatch, kPattern, kNull };

    Brush_t() = default;  // the null brush
    static Brush_t Solid(Color_t color);
    static Brush_t Hatch(HatchStyle_t hatch, Color_t color);
    // A pattern brush from an image. A monochrome image (QImage::Format_Mono) takes its colours
    // from the context when drawn: 0 bits the text colour, 1 bits the background colour.
    static Brush_t Pattern(const QImage& pattern);
    // An 8 x 8 monochrome pattern, one byte per row, bit 7 the leftmost pixel.
    static Brush_t MonoPattern(const std::uint8_t rows[8], Color_t setColor, Color_t clearColor);
    static Brush_t Null() { return {}; }

    Kind_t GetKind() const noexcept { return kind_; }
    Color_t GetColor() const noexcept { return color_; }
    HatchStyle_t GetHatch() const noexcept { return hatch_; }
    const QImage& GetPattern() const noexcept { return pattern_; }
    // The QBrush; hatched brushes are drawn over the background colour when the mode is opaque.
    QBrush ToQBrush() const;

private:
    Kind_t kind_ = Kind_t::kNull;
    Color_t color_ = 0;
    HatchStyle_t hatch_ = HatchStyle_t::kHorizontal;
    QImage pattern_;
};

// The font description the settings store and the toolkit pass around.
struct LogFont_t {
    std::int32_t height = 0;        // < 0: character height in pixels; > 0: cell height; 0: default
    std::int32_t width = 0;
    std::int32_t escapement = 0;    // tenths of a degree
    std::int32_t orientation = 0;
    std::int32_t weight = 400;      // 400 normal, 700 bold
    std::uint8_t italic = 0, underline = 0, strikeOut = 0;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string faceName;           // at most 31 characters are kept
};

class Font_t {
public:
    Font_t();  // the default GUI font
    explicit Font_t(const LogFont_t& logFont);
    static Font_t Default() { return Font_t(); }

    const LogFont_t& GetLogFont() const noexcept { return logFont_; }
    const QFont& GetQFont() const noexcept { return font_; }

private:
    LogFont_t logFont_;
    QFont font_;
};
// The default GUI font's description (a fixed face and size, so offscreen pictures repeat).
LogFont_t DefaultGuiLogFont();

enum class RegionOp_t : std::uint8_t { kAnd, kOr, kXor, kDiff, kCopy };

class Region_t {
public:
    Region_t() = default;  // empty
    explicit Region_t(const Rect_t& rect);
    explicit Region_t(const QRegion& region) : region_(region) {}
    static Region_t Ellipse(const Rect_t& bounds);
    static Region_t Polygon(const std::vector<Point_t>& points, bool winding = false);

    // CombineRgn: this = a op b (kCopy: a).
    void Combine(const Region_t& a, const Region_t& b, RegionOp_t op);
    bool IsEmpty() const noexcept { return region_.isEmpty(); }
    Rect_t GetBox() const;
    bool Contains(Point_t p) const { return region_.contains(QPoint(p.x, p.y)); }
    void Offset(std::int32_t dx, std::int32_t dy) { region_.translate(dx, dy); }
    const QRegion& GetQRegion() const noexcept { return region_; }

private:
    QRegion region_;
};

// A bitmap: a QImage. DIB sections are 32-bit top-down images with direct pixel access;
// monochrome masks are 1-bit images.
class Bitmap_t {
public:
    Bitmap_t() = default;
    Bitmap_t(std::int32_t width, std::int32_t height);  // 32-bit, black
    explicit Bitmap_t(QImage image) : image_(std::move(image)) {}
    static Bitmap_t DibSection(std::int32_t width, std::int32_t height);  // 32-bit, zeroed
    static Bitmap_t Monochrome(std::int32_t width, std::int32_t height);

    bool IsNull() const noexcept { return image_.isNull(); }
    Size_t GetSize() const noexcept { return {image_.width(), image_.height()}; }
    std::int32_t BitsPerPixel() const noexcept { return image_.isNull() ? 0 : image_.depth(); }
    // Rows top-down, stride bytes apart (32-bit: 0x00RRGGBB per pixel in native order).
    std::uint8_t* Bits() { return image_.isNull() ? nullptr : image_.bits(); }
    const std::uint8_t* Bits() const { return image_.isNull() ? nullptr : image_.constBits(); }
    std::int32_t Stride() const noexcept { return static_cast<std::int32_t>(image_.bytesPerLine()); }
    Color_t GetPixel(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, Color_t color);

    QImage& Image() noexcept { return image_; }
    const QImage& Image() const noexcept { return image_; }

private:
    QImage image_;
};

// Images of one size, drawn by index (image lists of controls and headers).
class ImageList_t {
public:
    ImageList_t() = default;
    ImageList_t(std::int32_t width, std::int32_t height) : size_{width, height} {}
    // Adds the images of a strip (a bitmap holding images side by side); pixels of the
    // transparent colour become transparent. Returns the index of the first one added.
    std::int32_t AddStrip(const QImage& strip, std::optional<Color_t> transparent);
    std::int32_t Add(const QImage& image);
    std::int32_t GetCount() const noexcept { return static_cast<std::int32_t>(images_.size()); }
    Size_t GetImageSize() const noexcept { return size_; }
    const QImage& Get(std::int32_t index) const;  // a null image when the index is out of range
    void Draw(Dc_t& dc, std::int32_t index, Point_t at) const;
    void Clear() { images_.clear(); }

private:
    Size_t size_;
    std::vector<QImage> images_;
};

// Raster operations of the pen (SetROP2).
enum class Rop2_t : std::uint8_t { kCopyPen, kNot, kXorPen, kMaskPen, kMergePen, kNotCopyPen, kNop, kBlack, kWhite };

// Raster operations of bit-block transfers.
enum class Rop_t : std::uint8_t {
    kSrcCopy, kSrcPaint, kSrcAnd, kSrcInvert, kNotSrcCopy, kPatCopy, kPatInvert, kDstInvert,
    kBlackness, kWhiteness,
};

enum class BkMode_t : std::uint8_t { kTransparent = 1, kOpaque = 2 };

// Text alignment (SetTextAlign): the reference point of TextOut.
enum : std::uint32_t {
    kTaLeft = 0, kTaRight = 2, kTaCenter = 6, kTaTop = 0, kTaBottom = 8, kTaBaseline = 24,
};
// ExtTextOut options.
enum : std::uint32_t { kEtoOpaque = 2, kEtoClipped = 4 };
// DrawText flags.
enum : std::uint32_t {
    kDtLeft = 0, kDtCenter = 1, kDtRight = 2, kDtVCenter = 4, kDtBottom = 8, kDtWordBreak = 0x10,
    kDtSingleLine = 0x20, kDtExpandTabs = 0x40, kDtNoClip = 0x100, kDtCalcRect = 0x400,
    kDtNoPrefix = 0x800, kDtEndEllipsis = 0x8000, kDtPathEllipsis = 0x4000,
};

struct TextMetrics_t {
    std::int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    std::int32_t aveCharWidth = 0, maxCharWidth = 0;
};

enum class DeviceCap_t : std::uint8_t {
    kHorzRes, kVertRes, kHorzSize, kVertSize, kLogPixelsX, kLogPixelsY, kBitsPixel, kPlanes,
    kRasterCaps, kNumColors,
};
enum : std::int32_t { kRcBitBlt = 1, kRcPalette = 0x100, kRcStretchBlt = 0x800, kRcStretchDib = 0x2000 };

// Error codes a failed drawing call leaves in LastError.
enum : std::uint32_t { kDcErrorNone = 0, kDcErrorInvalidHandle = 6, kDcErrorInvalidParameter = 87, kDcErrorNoTarget = 1400 };

class Dc_t {
public:
    // A memory context: draws on the bitmap selected into it (none at first: drawing fails).
    Dc_t();
    // Draws on an image the caller keeps alive (printer pages, tests).
    explicit Dc_t(QImage* target);
    virtual ~Dc_t();
    Dc_t(const Dc_t&) = delete;
    Dc_t& operator=(const Dc_t&) = delete;

    // A memory context compatible with this one.
    static std::unique_ptr<Dc_t> CreateCompatible(const Dc_t* = nullptr) { return std::make_unique<Dc_t>(); }

    bool HasTarget() const noexcept { return target_ != nullptr; }
    QImage* Target() noexcept { return target_; }
    Size_t GetTargetSize() const noexcept;

    // --- objects; each returns what was selected before
    Pen_t SelectPen(const Pen_t& pen);
    Brush_t SelectBrush(const Brush_t& brush);
    Font_t SelectFont(const Font_t& font);
    // Selects a bitmap into a memory context and returns the one before (shared: the
    // bitmap's image is drawn on in place). Null deselects.
    Bitmap_t* SelectBitmap(Bitmap_t* bitmap);
    const Pen_t& GetPen() const noexcept { return pen_; }
    const Brush_t& GetBrush() const noexcept { return brush_; }
    const Font_t& GetFont() const noexcept { return font_; }

    // --- state
    Color_t SetTextColor(Color_t color);
    Color_t GetTextColor() const noexcept { return textColor_; }
    Color_t SetBkColor(Color_t color);
    Color_t GetBkColor() const noexcept { return bkColor_; }
    BkMode_t SetBkMode(BkMode_t mode);
    std::uint32_t SetTextAlign(std::uint32_t align);
    Rop2_t SetRop2(Rop2_t rop);
    Rop2_t GetRop2() const noexcept { return rop2_; }
    Point_t SetViewportOrg(Point_t origin);  // offset added to every coordinate
    Point_t GetViewportOrg() const noexcept { return origin_; }
    // Save and restore the whole state (SaveDC / RestoreDC).
    int Save();
    bool Restore(int saved);

    // --- lines and shapes (the selected pen and brush)
    Point_t MoveTo(Point_t p);
    void LineTo(Point_t p);
    void Polyline(const std::vector<Point_t>& points);
    void Polygon(const std::vector<Point_t>& points, bool winding = false);
    void Rectangle(const Rect_t& rect);
    void Ellipse(const Rect_t& rect);
    // The elliptic arc of bounds from the ray through start to the ray through end, counter-clockwise.
    void Arc(const Rect_t& bounds, Point_t start, Point_t end);
    void FillRect(const Rect_t& rect, const Brush_t& brush);
    void FillSolidRect(const Rect_t& rect, Color_t color);
    void FillRegion(const Region_t& region, const Brush_t& brush);
    void FrameRect(const Rect_t& rect, const Brush_t& brush);
    // The 3-D frame of controls: top-left colour, bottom-right colour.
    void Draw3dRect(const Rect_t& rect, Color_t topLeft, Color_t bottomRight);
    // A rectangle filled with the brush through a raster operation (kPatCopy, kPatInvert, kDstInvert, ...).
    bool PatBlt(const Rect_t& rect, Rop_t rop);
    Color_t GetPixel(Point_t p) const;
    void SetPixel(Point_t p, Color_t color);

    // --- text (the selected font, text colour, and in opaque mode the background colour)
    void TextOut(Point_t p, const std::string& text);
    void ExtTextOut(Point_t p, std::uint32_t options, const Rect_t* rect, const std::string& text);
    // Returns the text height; with kDtCalcRect only measures, widening or narrowing rect.
    std::int32_t DrawText(const std::string& text, Rect_t& rect, std::uint32_t flags);
    Size_t GetTextExtent(const std::string& text) const;
    TextMetrics_t GetTextMetrics() const;

    // --- clipping (device coordinates)
    void SelectClipRegion(const Region_t* region);  // null: no clipping
    void IntersectClipRect(const Rect_t& rect);
    void ExcludeClipRect(const Rect_t& rect);
    // False when there is no clip region.
    bool GetClipRegion(Region_t& region) const;
    Rect_t GetClipBox() const;

    // --- bounds accumulation (SetBoundsRect / GetBoundsRect)
    void EnableBounds(bool enable);
    void ResetBounds();
    // The union of what was drawn since the last reset, clipped to the target (logical
    // coordinates; empty when nothing was drawn).
    Rect_t GetBounds() const noexcept;

    // --- transfers; false on failure with LastError set
    bool BitBlt(Point_t dest, Size_t size, const Dc_t& source, Point_t from, Rop_t rop = Rop_t::kSrcCopy);
    bool StretchBlt(const Rect_t& dest, const Dc_t& source, const Rect_t& from, Rop_t rop = Rop_t::kSrcCopy);
    bool DrawImage(const Rect_t& dest, const QImage& image, const Rect_t& from, Rop_t rop = Rop_t::kSrcCopy);
    bool DrawImage(Point_t dest, const QImage& image);

    std::int32_t GetDeviceCaps(DeviceCap_t cap) const;
    // Dots per inch of the target (96 for screens and memory contexts).
    void SetResolution(std::int32_t dpi) { dpi_ = dpi; }
    static std::uint32_t LastError() noexcept;

    // The painter, for drawing the calls above do not cover. Begins painting when needed.
    QPainter& Painter();
    // Ends painting (the image may then be read or resized safely); Painter() begins again.
    void End();

protected:
    void SetTarget(QImage* target);
    // Called when the context has drawn on its target (for windows: the part to copy out).
    virtual void Touched(const Rect_t&) {}

private:
    struct State_t;
    void Prepare(bool forFill);
    void ApplyRop(QPainter& p) const;
    void Account(const Rect_t& r);
    QPen MakeQPen() const;
    Rect_t Device(const Rect_t& r) const noexcept { return r.Offset(origin_.x, origin_.y); }
    QPoint Device(Point_t p) const noexcept { return {p.x + origin_.x, p.y + origin_.y}; }

    QImage* target_ = nullptr;
    Bitmap_t* selected_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    Pen_t pen_;
    Brush_t brush_ = Brush_t::Solid(Rgb(255, 255, 255));
    Font_t font_;
    Color_t textColor_ = 0;
    Color_t bkColor_ = Rgb(255, 255, 255);
    BkMode_t bkMode_ = BkMode_t::kOpaque;
    std::uint32_t textAlign_ = kTaLeft | kTaTop;
    Rop2_t rop2_ = Rop2_t::kCopyPen;
    Point_t origin_;
    Point_t current_;
    std::optional<QRegion> clip_;
    bool boundsOn_ = false;
    Rect_t bounds_;
    std::int32_t dpi_ = 96;
    std::vector<std::unique_ptr<State_t>> saved_;
};

// A context over a window's retained image, usable at any time; what it drew is copied to the
// screen when it ends. For a native control it has no target.
class ClientDc_t : public Dc_t {
public:
    explicit ClientDc_t(Window_t& window);
    ~ClientDc_t() override;

protected:
    void Touched(const Rect_t& r) override;

private:
    WindowId_t window_;
    Rect_t touched_;
};

// Colour conversions.
QColor ToQColor(Color_t color);
Color_t FromQColor(const QColor& color);
inline QRect ToQRect(const Rect_t& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline Rect_t FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace pal::gui

#endif
