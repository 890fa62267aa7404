// MAP_WindowDecorations.cpp - graticule, frames, copyright notices and logos, the scale bar.

#include "map/gui/MAP_Window.h"

#include "gdi/GDI_BitmapDecode.h"
#include "win/WIN_LoadBitmapFile.h"

#include <QImage>

#include <cmath>
#include <filesystem>

namespace map {

namespace {

// The notices' font: DejaVu Sans (installed with the program), 7 points; the scale bar's 10.
pal::gui::Font_t DecorationFont(int points, int dpi)
{
    pal::gui::LogFont_t f;
    f.faceName = "DejaVu Sans";
    // A negative height asks for the character height without the internal leading, as in a
    // Windows LOGFONT. 7 points at 96 dpi give 9.33, so -9; 10 points give 13.33, so -13.
    f.height = -static_cast<std::int32_t>(std::lround(points * dpi / 72.0));
    return pal::gui::Font_t(f);
}

// Only a plain file name under the folder is opened: no separators, no "." or "..".
bool DecorationPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // An embedded NUL would end the name early once it is handed on as a C string, so the file
    // opened would not be the one checked.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

const char* const kStatusBeyondDetail = "Zoomed in beyond the map detail";
const char* const kStatusDetailed = "Detailed maps";

} // namespace

// The order matters where overlays overlap: the scale bar is drawn last and covers notices or
// logos that reach its corner. While printing, the notices are left out here, because pages take
// theirs from DrawPrintCopyrights and DrawPrintLogos with the print flags.
void Window_t::DrawWindowOverlays(pal::gui::Dc_t& target)
{
    if (!IsQuickDrawing()) DrawFocusFrame(target);
    if (!isPrinting_) DrawCopyrights(target);
    DrawScaleBar(target);
}

void Window_t::DrawFocusFrame(pal::gui::Dc_t& target)
{
    if (!HasWindow() || !HasFocus()) return;
    const IntRect_t r = GetProjector().GetScreenRect();
    // The alternating bytes 01010101 and 10101010 form a one-pixel checkerboard of black and
    // white. The mask mode is a bitwise AND, in which black gives black and white leaves the
    // target's colour as it is.
    static const std::uint8_t rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    const pal::gui::Brush_t brush = pal::gui::Brush_t::MonoPattern(rows, 0, pal::gui::Rgb(255, 255, 255));
    const pal::gui::Rop2_t rop = target.SetRop2(pal::gui::Rop2_t::kMaskPen);
    // Each pass moves every side one pixel inwards, so three frames make a border three pixels
    // thick.
    for (int i = 0; i < 3; ++i) target.FrameRect({r.left + i, r.top + i, r.right - i, r.bottom - i}, brush);
    target.SetRop2(rop);
}

void Window_t::DrawCopyrights(pal::gui::Dc_t& target)
{
    // The texts go first because their total height is the offset at which the logos start; both
    // stack upwards from the bottom left corner.
    const std::int32_t used = DrawCopyrightTexts(target);
    DrawLogos(target, used);
}

std::int32_t Window_t::DrawCopyrightTexts(pal::gui::Dc_t& target)
{
    // Cleared before the product check, so the list is empty without a product. Otherwise it holds
    // the texts shown by the latest call, in drawing order and without logos.
    drawnNotices_.clear();
    if (!HasProduct()) return 0;
    const IntRect_t r = GetProjector().GetScreenRect();
    const bool detailed = DrawsDetailedMaps();
    const int saved = target.Save();
    target.SelectFont(DecorationFont(7, target.GetDeviceCaps(pal::gui::DeviceCap_t::kLogPixelsY)));
    target.SetBkColor(pal::gui::Rgb(255, 255, 255));
    target.SetTextColor(0);
    target.SetBkMode(pal::gui::BkMode_t::kOpaque);
    std::int32_t used = 0;
    for (const CopyrightNotice_t& n : NoticesOf(GetProduct())) {
        // A logo entry's text is a bitmap file name, which DrawLogos handles. For the rest, the
        // flag that counts depends on whether detailed maps or only the base map are drawn.
        if (n.logo || !(detailed ? n.screenDetailed : n.screenBase)) continue;
        DrawCopyrightText(target, n.text, r.bottom, used, r.right - r.left);
        drawnNotices_.push_back(n.text);
    }
    target.Restore(saved);
    return used;
}

// Does the same as DrawCopyrightTexts for a page: it measures against the page instead of the
// window, goes by the print flags and leaves drawnNotices_ alone. The result is the height taken
// up at the foot of the page, in printer pixels.
std::int32_t Window_t::DrawPrintCopyrights(pal::gui::Dc_t& printer)
{
    if (!HasProduct()) return 0;
    const pal::gui::Size_t page = printer.GetTargetSize();
    const bool detailed = DrawsDetailedMaps();
    const int dpi = printer.GetDeviceCaps(pal::gui::DeviceCap_t::kLogPixelsY);
    const int saved = printer.Save();
    printer.SelectFont(DecorationFont(7, dpi));
    printer.SetBkColor(pal::gui::Rgb(255, 255, 255));
    printer.SetTextColor(0);
    printer.SetBkMode(pal::gui::BkMode_t::kOpaque);
    std::int32_t used = 0;
    for (const CopyrightNotice_t& n : NoticesOf(GetProduct())) {
        if (n.logo || !(detailed ? n.printDetailed : n.printBase)) continue;
        DrawCopyrightText(printer, n.text, page.cy, used, page.cx);
    }
    printer.Restore(saved);
    // A tenth of an inch is added as a gap above the notices, 60 pixels at 600 dpi. With no notice
    // drawn the result stays 0, so no empty strip is reported.
    if (used > 0) used += dpi / 10;
    return used;
}

// Stacks one text on top of those already drawn and adds its height to used. With bottom 600 and
// two texts 11 pixels high, the first fills 589 to 600 and the second 578 to 589, so the first
// notice ends up lowest.
void Window_t::DrawCopyrightText(pal::gui::Dc_t& target, const std::string& text, std::int32_t bottom, std::int32_t& used,
                                 std::int32_t width)
{
    pal::gui::Rect_t measure{0, 0, width, 0};
    // This call only measures: it wraps the text at the given width and writes the needed size
    // into the rectangle. The height must be known first because the text grows upwards. The
    // no-prefix flag keeps an ampersand as a character instead of an underline mark.
    target.DrawText(text, measure, pal::gui::kDtWordBreak | pal::gui::kDtCalcRect | pal::gui::kDtNoPrefix);
    const std::int32_t h = measure.Height();
    pal::gui::Rect_t rect{0, bottom - used - h, measure.right, bottom - used};
    used += h;
    target.DrawText(text, rect, pal::gui::kDtWordBreak | pal::gui::kDtLeft | pal::gui::kDtNoPrefix);
}

void Window_t::DrawLogos(pal::gui::Dc_t& target, std::int32_t used)
{
    if (!HasProduct()) return;
    const std::vector<CopyrightNotice_t> notices = NoticesOf(GetProduct());
    if (notices.empty() || !logoFolder_) return;  // no catalogue folder: no logos, the texts stay
    const bool detailed = DrawsDetailedMaps();
    const IntRect_t r = GetProjector().GetScreenRect();
    std::int32_t running = used;
    for (const CopyrightNotice_t& n : notices)
        if (n.logo && (detailed ? n.screenDetailed : n.screenBase))
            DrawLogoBitmap(target, *logoFolder_, n.text, n.size, 1.0, r.bottom - r.top, running);
}

void Window_t::DrawPrintLogos(pal::gui::Dc_t& printer, std::int32_t, double factor)
{
    if (!HasProduct()) return;
    const std::vector<CopyrightNotice_t> notices = NoticesOf(GetProduct());
    if (notices.empty() || !logoFolder_) return;
    const bool detailed = DrawsDetailedMaps();
    const IntRect_t r = GetProjector().GetScreenRect();
    std::int32_t running = 0;
    for (const CopyrightNotice_t& n : notices)
        if (n.logo && (detailed ? n.printDetailed : n.printBase))
            DrawLogoBitmap(printer, *logoFolder_, n.text, n.size, factor, r.bottom - r.top, running);
}

// Draws one logo at the left edge, above what running already counts. Any failure returns false
// before running changes, so a missing or unreadable logo leaves no gap and the next one takes its
// place.
bool Window_t::DrawLogoBitmap(pal::gui::Dc_t& target, const std::string& folder, const std::string& file, double size,
                              double factor, std::int32_t clientHeight, std::int32_t& running)
{
    if (!DecorationPlainName(file)) return false;
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::error_code ec;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::vector<std::uint8_t> info, pixels;
    gdi::DecodedBitmap_t bitmap;
    try {
        win::LoadBitmapFile(path.string(), info, pixels);
    } catch (const std::exception&) {
        return false;
    }
    if (!gdi::DecodeBitmap(info, pixels, bitmap) || bitmap.width <= 0 || bitmap.height <= 0) return false;
    const int dpiX = target.GetDeviceCaps(pal::gui::DeviceCap_t::kLogPixelsX);
    const int dpiY = target.GetDeviceCaps(pal::gui::DeviceCap_t::kLogPixelsY);
    // Written as a negation so that a NaN size is turned away too, which a test for size <= 0
    // would let through.
    if (dpiX <= 0 || dpiY <= 0 || !(size > 0)) return false;
    // The size is the logo's width in inches, and the height follows the bitmap's proportions.
    // Size 0.5 at 96 dpi with a 200 by 100 bitmap gives 48 by 24 pixels.
    const std::int32_t w = static_cast<std::int32_t>(std::lround(size * dpiX));
    const std::int32_t h = static_cast<std::int32_t>(std::lround(size * dpiY * bitmap.height / double(bitmap.width)));
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000) return false;
    // This constructor wraps the decoded pixels without copying them, at four bytes a pixel and no
    // padding between rows. The copy passed to DrawImage owns its data, so it does not depend on
    // the local bitmap.
    QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height, bitmap.width * 4,
                 QImage::Format_RGB32);
    // The factor scales the window height to the target's pixels and is 1.0 on screen. With height
    // 600, running 22 and a logo 48 high, the top lies at 530.
    const std::int32_t y = static_cast<std::int32_t>(std::lround(clientHeight * factor)) - running - h;
    target.DrawImage({0, y, w, y + h}, image.copy(), {0, 0, bitmap.width, bitmap.height});
    running += h;
    return true;
}

pal::gui::Size_t Window_t::GetPrintableSize(const pal::gui::Dc_t& printer) const
{
    // The page's extent in millimetres, capped by the product's print limits, in device pixels at
    // the device's exact pixels per millimetre.
    const double hMm = printer.GetDeviceCaps(pal::gui::DeviceCap_t::kHorzSize);
    const double vMm = printer.GetDeviceCaps(pal::gui::DeviceCap_t::kVertSize);
    const double hRes = printer.GetDeviceCaps(pal::gui::DeviceCap_t::kHorzRes);
    const double vRes = printer.GetDeviceCaps(pal::gui::DeviceCap_t::kVertRes);
    // Without a physical size there is no pixels-per-millimetre ratio to divide by, so the full
    // resolution is returned and the limits are not applied.
    if (hMm <= 0 || vMm <= 0) return {static_cast<std::int32_t>(hRes), static_cast<std::int32_t>(vRes)};
    // The limits belong to the short and the long side, not to width and height, so they hold for
    // either orientation. An unset or non-positive limit leaves its side alone.
    double shortMm = std::min(hMm, vMm), longMm = std::max(hMm, vMm);
    if (HasProduct()) {
        const tdb::RestrictionPair_t& limits = GetProduct().GetFirstRestrictionPair();
        if (limits.a.IsSet() && limits.a.Get() > 0) shortMm = std::min(shortMm, double(limits.a.Get()));
        if (limits.b.IsSet() && limits.b.Get() > 0) longMm = std::min(longMm, double(limits.b.Get()));
    }
    const double w = hMm <= vMm ? shortMm : longMm, h = hMm <= vMm ? longMm : shortMm;
    // A page of 210 mm and 2480 pixels across, limited to 150 mm, gives 150 * 2480 / 210, rounded
    // to 1771 pixels.
    return {static_cast<std::int32_t>(std::lround(w * hRes / hMm)), static_cast<std::int32_t>(std::lround(h * vRes / vMm))};
}

void Window_t::DrawScaleBar(pal::gui::Dc_t& target)
{
    const IntRect_t r = GetProjector().GetScreenRect();
    // The bar is 100 pixels long, so it normally ends 20 pixels from the right edge. The 16 pixels
    // below it are room for the status text.
    std::int32_t x0 = r.right - 120, y = r.bottom - 16;
    const int saved = target.Save();
    target.SelectFont(DecorationFont(10, 96));
    target.SetBkMode(pal::gui::BkMode_t::kTransparent);
    std::string status;
    pal::gui::Color_t statusColor = PaletteColor(1);
    if (baseMap_.IsOpen()) {
        // One bit of difference is tolerated: with 20 bits drawn, a view at 21 shows no warning
        // and one at 22 does. The warning takes precedence over the note about detailed maps.
        if (levelBitsDrawn_ + 1 < GetProjector().GetAdjustedDetailBits()) {
            status = kStatusBeyondDetail;
            statusColor = PaletteColor(6);
        } else if (detailMapsDrawn_) {
            status = kStatusDetailed;
        }
    }
    target.SetTextColor(0);
    if (!status.empty()) {
        const pal::gui::Size_t s = target.GetTextExtent(status);
        // The status is centred under the bar, and the bar moves left when the text would overhang
        // by more than the 20-pixel margin. A text 180 wide overhangs by 40, so x0 moves 20 and
        // the text ends exactly at the right edge. A text taller than 16 pixels raises the bar in
        // the same way.
        if ((s.cx - 100) / 2 > 20) x0 -= (s.cx - 100) / 2 - 20;
        if (s.cy > 16) y -= s.cy - 16;
        const std::int32_t tx = x0 + (100 - s.cx) / 2;
        target.FillSolidRect({tx - 1, y + 1, tx + s.cx + 1, y + s.cy - 1}, statusColor);
        target.TextOut({tx, y}, status);
    }
    const std::string bar = scale_->GetBarText();
    const pal::gui::Size_t s = target.GetTextExtent(bar);
    const std::int32_t tx = x0 + (100 - s.cx) / 2;
    target.FillSolidRect({tx - 1, y - s.cy + 1, tx + s.cx + 1, y - 1}, PaletteColor(1));
    target.TextOut({tx, y - s.cy}, bar);
    const std::vector<pal::gui::Point_t> line{{x0, y - 4}, {x0, y}, {x0 + 100, y}, {x0 + 100, y - 4}};
    // The same line is drawn twice, three pixels wide and then one pixel wide in another colour,
    // which leaves an outline that sets it off from the map.
    target.SelectPen({pal::gui::PenStyle_t::kSolid, 3, PaletteColor(1)});
    target.Polyline(line);
    target.SelectPen({pal::gui::PenStyle_t::kSolid, 1, PaletteColor(0)});
    target.Polyline(line);
    target.Restore(saved);
}

// Starts at 15 degrees, as the full circle is 2^32 units, and refines to 5 degrees, 1 degree and
// 30 minutes until at least four spaces fit. A width of 10 degrees holds none of 15 and two of 5,
// so it gets 1 degree. Narrower views stay at 30 minutes and may show few lines or none.
std::uint64_t Window_t::GraticuleSpacing(std::uint64_t width)
{
    std::uint64_t s = 0xFFFFFFFFull / 24;
    const unsigned divisors[3] = {3, 5, 2};
    for (unsigned k = 0; k < 3 && width / s < 4; ++k) s /= divisors[k];
    return s;
}

void Window_t::DrawGraticule(pal::gui::Dc_t& buffer)
{
    const geo::Box_t b = GetProjector().GetVisibleBox();
    if (b.IsEmpty()) return;
    const std::uint64_t full = 0xFFFFFFFFull;
    // Unsigned 32-bit subtraction wraps, so a box across the 180 degree meridian still has a
    // positive width: from 170 east to 170 west gives 20 degrees.
    const std::uint64_t width = static_cast<std::uint32_t>(static_cast<std::uint32_t>(b.East()) - static_cast<std::uint32_t>(b.West()));
    const std::uint64_t s = GraticuleSpacing(width);
    buffer.SelectPen(CurrentStyles().Graticule());
    const Projector_t& p = GetProjector();
    const auto draw = [&](const geo::Position_t& a, const geo::Position_t& c) {
        const IntPoint_t pa = p.PositionToScreen(a), pc = p.PositionToScreen(c);
        buffer.MoveTo({pa.x, pa.y});
        buffer.LineTo({pc.x, pc.y});
    };
    const std::uint64_t steps = full / s;
    for (std::uint64_t i = 0; i < steps; ++i) {
        const std::int32_t lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(0x80000000u + i * s));
        // The distance east of the box's west edge, wrapped like the width. With the west edge at
        // 170 east, the meridian 175 west is 15 degrees off and is drawn if the width is 20. A
        // plain comparison of signed longitudes would drop it.
        const std::uint32_t off = static_cast<std::uint32_t>(lon) - static_cast<std::uint32_t>(b.West());
        if (off > width) continue;
        draw(geo::Position_t(b.North(), lon), geo::Position_t(b.South(), lon));
    }
    // The extra step includes both poles: at 15 degrees there are 12 spaces and 13 parallels. The
    // latitudes are computed in 64 bits and do not wrap, so a plain range test is enough.
    const std::uint64_t latSteps = (1ull << 31) / s + 1;
    for (std::uint64_t i = 0; i < latSteps; ++i) {
        const std::int64_t lat = -(std::int64_t(1) << 30) + std::int64_t(i * s);
        if (lat < b.South() || lat > b.North()) continue;
        draw(geo::Position_t(static_cast<std::int32_t>(lat), b.West()), geo::Position_t(static_cast<std::int32_t>(lat), b.East()));
    }
}

void Window_t::DrawAreaFrame()
{
    const pal::gui::Region_t bounded = BoundedRegion();
    if (bounded.IsEmpty()) return;
    const pal::gui::Rect_t box = bounded.GetBox();
    pal::gui::Rect_t r{box.left - 2, box.top - 2, box.right + 1, box.bottom + 1};
    // Transparent mode leaves the gaps of the dotted pen unpainted, and the null brush keeps
    // Rectangle from filling the map inside the frame.
    mapDc_->SetBkMode(pal::gui::BkMode_t::kTransparent);
    mapDc_->SelectBrush(pal::gui::Brush_t::Null());
    const pal::gui::PenStyle_t styles[3] = {pal::gui::PenStyle_t::kDot, pal::gui::PenStyle_t::kSolid, pal::gui::PenStyle_t::kDot};
    const unsigned colours[3] = {15, 0, 15};
    for (int i = 0; i < 3; ++i) {
        mapDc_->SelectPen({styles[i], 1, PaletteColor(colours[i])});
        mapDc_->Rectangle(r);
        // Each pass shrinks the rectangle by a pixel on every side, so the solid line runs between
        // two dotted ones.
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

void Window_t::DrawBackgroundOnly(pal::gui::Dc_t& target)
{
    const IntRect_t r = GetProjector().GetScreenRect();
    target.FillRect({r.left, r.top, r.right, r.bottom}, CurrentStyles().Background());
}

void Window_t::DrawCrosshair(pal::gui::Dc_t& dc, pal::gui::Point_t p)
{
    // The wide first pass leaves an edge around the thin second one, so the mark stands out from
    // the map.
    for (int pass = 0; pass < 2; ++pass) {
        dc.SelectPen({pal::gui::PenStyle_t::kSolid, pass == 0 ? 3 : 1, PaletteColor(pass == 0 ? 1 : 4)});
        const pal::gui::Point_t start{p.x - 24, p.y};
        // Equal start and end points make Arc draw the whole ellipse, here a circle of radius 24.
        dc.Arc({p.x - 24, p.y - 24, p.x + 24, p.y + 24}, start, start);
        // The arms run from 30 to 6 pixels from the centre, which leaves the marked point itself
        // uncovered.
        dc.MoveTo({p.x - 30, p.y}); dc.LineTo({p.x - 6, p.y});
        dc.MoveTo({p.x + 6, p.y}); dc.LineTo({p.x + 30, p.y});
        dc.MoveTo({p.x, p.y - 30}); dc.LineTo({p.x, p.y - 6});
        dc.MoveTo({p.x, p.y + 6}); dc.LineTo({p.x, p.y + 30});
    }
}

} // namespace map
