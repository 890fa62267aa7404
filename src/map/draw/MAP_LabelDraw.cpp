// MAP_LabelDraw.cpp - label fonts, measuring and drawing.

#include "map/draw/MAP_LabelDraw.h"

#include "gdi/GDI_ImageList.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_CodePage.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <vector>

namespace map {

namespace {

pal::gui::LogFont_t LabelDefaultMapFont()
{
    pal::gui::LogFont_t f;
    f.height = 13;
    f.faceName = "DejaVu Sans";
    return f;
}

pal::gui::LogFont_t& LabelMapFontSlot()
{
    static pal::gui::LogFont_t font = LabelDefaultMapFont();
    return font;
}

std::array<std::optional<pal::gui::Font_t>, kLabelFontCount>& LabelFontSlots()
{
    static std::array<std::optional<pal::gui::Font_t>, kLabelFontCount> fonts;
    return fonts;
}

bool label_fonts_created = false;

} // namespace

std::int32_t PointFontHeight(std::int32_t tenths)
{
    return -std::max(1, (std::abs(tenths) * 96 + 360) / 720);
}

namespace {

pal::gui::Font_t LabelMakeFont(int font)
{
    const LabelFontChoice_t indexContent = LabelFontChoiceFor(font, LabelMapFontSlot().height);
    pal::gui::LogFont_t lf = LabelMapFontSlot();
    lf.height = indexContent.pixelHeight != 0 ? -indexContent.pixelHeight : PointFontHeight(indexContent.pointTenths);
    lf.underline = indexContent.underline ? 1 : lf.underline;
    lf.escapement = lf.orientation = indexContent.escapement;
    return pal::gui::Font_t(lf);
}

QString LabelQText(const std::string& text) { return QString::fromStdString(LabelTextToUtf8(text)); }

// Text drawn with its top-left (or top-centre) at the point, turned about it.
void LabelPaintText(QPainter& p, const pal::gui::Font_t& font, QColor colour, int x, int y, int angle,
                    const QString& text, bool centre)
{
    const QFontMetrics fm(font.GetQFont());
    p.save();
    // Only the letters: the painter may come from a fill in opaque mode, whose background colour
    // would otherwise box the text (a light box by night, where the text is light too).
    p.setBackgroundMode(Qt::TransparentMode);
    p.setFont(font.GetQFont());
    p.setPen(colour);
    p.translate(x, y);
    if (angle != 0) p.rotate(-angle / 10.0);
    p.drawText(QPoint(centre ? -fm.horizontalAdvance(text) / 2 : 0, fm.ascent()), text);
    p.restore();
}

// The pixels a halo covers, as runs of each row of its box: the text drawn white on black and
// spread by one pixel left, right, up and down, which is the text drawn at the five places.
struct LabelHaloShape_t {
    struct Run_t {
        int y, first, last;
    };
    std::vector<Run_t> runs;
};

// The shape of a halo depends on the text, its font and angle and where the text stands in the
// box: the same name in the next picture of a pan has the same shape, made once.
using LabelHaloKey_t = std::tuple<QString, unsigned, int, int, int, int, int, int>;

// Counts the makings of the label fonts: shapes of fonts made before are never used again.
std::atomic<unsigned> label_font_generation{0};

std::map<LabelHaloKey_t, LabelHaloShape_t>& LabelHaloShapes()
{
    static thread_local std::map<LabelHaloKey_t, LabelHaloShape_t> shapes;
    static thread_local unsigned generation = 0;
    if (generation != label_font_generation.load()) {
        shapes.clear();
        generation = label_font_generation.load();
    }
    return shapes;
}

LabelHaloShape_t LabelMakeHaloShape(const pal::gui::Font_t& font, const QString& text, int x, int y, int angle, int w, int h)
{
    // One scratch picture for every halo of the thread, grown when a label needs more.
    static thread_local QImage scratch;
    if (scratch.width() < w + 2 || scratch.height() < h + 2)
        scratch = QImage(std::max(w + 2, scratch.width()), std::max(h + 2, scratch.height()), QImage::Format_RGB32);
    {
        QPainter mp(&scratch);
        mp.setCompositionMode(QPainter::CompositionMode_Source);
        mp.fillRect(0, 0, w + 2, h + 2, Qt::black);
        mp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Drawn one pixel in, so the spread below reads a black border instead of testing edges.
        LabelPaintText(mp, font, Qt::white, x + 1, y + 1, angle, text, false);
    }
    const auto on = [](const QRgb* row, int c) { return (row[c] & 0xFF) >= 128; };
    // The columns each scratch row's text covers (first, last; first > last for none): the
    // spread is worked out only there, which for a slanted name is a narrow band of its box.
    std::vector<std::pair<int, int>> spans(std::size_t(h) + 2, {w + 2, -1});
    for (int r = 0; r < h + 2; ++r) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(r));
        int first = 0, last = w + 1;
        while (first <= last && !on(row, first)) ++first;
        while (last >= first && !on(row, last)) --last;
        if (first <= last) spans[std::size_t(r)] = {first, last};
    }
    LabelHaloShape_t shape;
    for (int r = 0; r < h; ++r) {
        const auto* above = reinterpret_cast<const QRgb*>(scratch.constScanLine(r));
        const auto* here = reinterpret_cast<const QRgb*>(scratch.constScanLine(r + 1));
        const auto* below = reinterpret_cast<const QRgb*>(scratch.constScanLine(r + 2));
        // Output column c reads the scratch columns c to c + 2 of the three rows.
        const int first = std::max(0, std::min({spans[std::size_t(r)].first, spans[std::size_t(r) + 1].first,
                                                spans[std::size_t(r) + 2].first}) - 2);
        const int last = std::min(w - 1, std::max({spans[std::size_t(r)].second, spans[std::size_t(r) + 1].second,
                                                   spans[std::size_t(r) + 2].second}));
        for (int c = first; c <= last; ++c) {
            const int sc = c + 1;
            if (!(on(here, sc) || on(here, sc - 1) || on(here, sc + 1) || on(above, sc) || on(below, sc))) continue;
            if (!shape.runs.empty() && shape.runs.back().y == r && shape.runs.back().last == c - 1) ++shape.runs.back().last;
            else shape.runs.push_back({r, c, c});
        }
    }
    return shape;
}

const LabelHaloShape_t& LabelHaloShapeFor(int fontIndex, const pal::gui::Font_t& font, const QString& text, int x, int y,
                                          int angle, int w, int h)
{
    auto& shapes = LabelHaloShapes();
    const LabelHaloKey_t key{text, label_font_generation.load(), fontIndex, angle, x, y, w, h};
    const auto known = shapes.find(key);
    if (known != shapes.end()) return known->second;
    // A bound on what is kept: the names of a few views.
    if (shapes.size() >= 4096) shapes.clear();
    return shapes.emplace(key, LabelMakeHaloShape(font, text, x, y, angle, w, h)).first->second;
}

// Asks for the picture's rows under a label's halo ahead of their use.
void LabelPrefetchUnder(pal::gui::Dc_t& dc, const Label_t& l, const pal::gui::Rect_t& clip)
{
    const QImage* target = dc.Target();
    if (!target || target->depth() != 32) return;
    const IntRect_t b = l.Bounds();
    const pal::gui::Point_t o = dc.GetViewportOrg();
    const int left = std::max({b.left + 2, clip.left, -o.x}) + o.x, top = std::max({b.top + 2, clip.top, -o.y}) + o.y;
    const int right = std::min({b.right - 2, clip.right, target->width() - o.x}) + o.x;
    const int bottom = std::min({b.bottom - 2, clip.bottom, target->height() - o.y}) + o.y;
    for (int y = top; y < bottom; ++y) {
        const uchar* row = target->constScanLine(y);
        for (int x = left; x < right; x += 16) __builtin_prefetch(row + std::size_t(x) * 4, 1);
    }
}

void LabelDrawHalo(pal::gui::Dc_t& dc, const Label_t& l, const pal::gui::Font_t& font, const QString& text,
                   const pal::gui::Rect_t& clip, pal::gui::Color_t textColour)
{
    QImage* target = dc.Target();
    if (!target) return;
    const IntRect_t b = l.Bounds();
    const pal::gui::Point_t o = dc.GetViewportOrg();
    int left = std::max({b.left + 2, clip.left}), top = std::max({b.top + 2, clip.top});
    int right = std::min({b.right - 2, clip.right}), bottom = std::min({b.bottom - 2, clip.bottom});
    left = std::max(left + o.x, 0) - o.x;
    top = std::max(top + o.y, 0) - o.y;
    right = std::min(right + o.x, target->width()) - o.x;
    bottom = std::min(bottom + o.y, target->height()) - o.y;
    if (right <= left || bottom <= top) return;
    const int w = right - left, h = bottom - top;
    const LabelHaloShape_t& shape = LabelHaloShapeFor(l.font, font, text, l.textX - left, l.textY - top, l.angle, w, h);
    // The map under the shape lightened towards the text's colour, opaque. The picture is
    // written in place while its painter stays open (it draws straight into the same pixels);
    // a picture that shares its pixels with another is painted over instead.
    const std::uint32_t rgb = ((textColour & 0xFF) << 16) | (textColour & 0xFF00) | ((textColour >> 16) & 0xFF);
    const bool inPlace =
        target->isDetached() && (target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32);
    if (inPlace) {
        uchar* bits = target->bits();
        const qsizetype stride = target->bytesPerLine();
        const auto rowOf = [&](const LabelHaloShape_t::Run_t& run) {
            return reinterpret_cast<QRgb*>(bits + stride * (top + o.y + run.y)) + left + o.x;
        };
        // The rows lie a picture's width apart, too far for the processor to fetch them ahead
        // by itself: the runs a few ahead are asked for while this one is lightened.
        constexpr std::size_t kAhead = 8;
        const std::vector<LabelHaloShape_t::Run_t>& runs = shape.runs;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i + kAhead < runs.size()) __builtin_prefetch(rowOf(runs[i + kAhead]) + runs[i + kAhead].first, 1);
            QRgb* row = rowOf(runs[i]);
            for (int x = runs[i].first; x <= runs[i].last; ++x) row[x] = 0xFF000000u | LightenForHalo(row[x] & 0xFFFFFFu, rgb);
        }
        return;
    }
    static thread_local QImage lit;
    if (lit.width() < w || lit.height() < h)
        lit = QImage(std::max(w, lit.width()), std::max(h, lit.height()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) std::fill_n(reinterpret_cast<QRgb*>(lit.scanLine(y)), w, 0u);
    for (const LabelHaloShape_t::Run_t& run : shape.runs) {
        const auto* under = reinterpret_cast<const QRgb*>(target->constScanLine(top + o.y + run.y)) + left + o.x;
        auto* out = reinterpret_cast<QRgb*>(lit.scanLine(run.y));
        for (int x = run.first; x <= run.last; ++x) out[x] = 0xFF000000u | LightenForHalo(under[x] & 0xFFFFFFu, rgb);
    }
    QPainter& p = dc.Painter();
    p.save();
    p.setClipping(false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(left + o.x, top + o.y), lit, QRect(0, 0, w, h));
    p.restore();
}

struct LabelShieldStyle_t {
    int font;
    unsigned entry;
    int dx, dy;
};
constexpr LabelShieldStyle_t kLabelShieldStyles[6] = {
    {kLabelFontS12, 1, 1, -5}, {kLabelFontS15, 0, 1, -6}, {kLabelFontS15, 0, 1, -7},
    {kLabelFontS15, 1, 1, -7}, {kLabelFontS15, 0, 1, -7}, {kLabelFontS15, 0, 0, -7},
};

void LabelDrawShield(pal::gui::Dc_t& dc, const Label_t& l, const pal::gui::ImageList_t* shields,
                     const MapPalette_t& palette)
{
    const std::string text = l.text.size() > 1 ? l.text.substr(1) : std::string();
    const LabelShieldStyle_t& s = kLabelShieldStyles[l.style - 2];
    if (text.size() < 4) {
        if (shields) shields->Draw(dc, l.style, {l.textX - 13, l.textY - 13});
    } else {
        if (l.style == 2 || l.style == 3) return;  // no frame for these
        const LabelSize_t size = ShieldSize(GetLabelMetrics(), text, l.style);
        const pal::gui::Rect_t outer{l.textX - size.cx / 2, l.textY - size.cy / 2, l.textX - size.cx / 2 + size.cx,
                                     l.textY - size.cy / 2 + size.cy};
        const pal::gui::Rect_t inset{outer.left, outer.top + 3, outer.right, outer.bottom - 3};
        QPainter& p = dc.Painter();
        p.save();
        p.translate(dc.GetViewportOrg().x, dc.GetViewportOrg().y);
        p.setPen(QPen(Qt::black, 1));
        const QRect qi = pal::gui::ToQRect(inset).adjusted(0, 0, -1, -1);
        if (l.style == 4 || l.style == 7) {
            p.setBrush(Qt::white);
            p.drawRect(qi);
        } else {
            const bool red = l.style == 5;
            p.setBrush(red ? QColor(255, 0, 0) : QColor(0, 0, 0));
            p.drawRoundedRect(pal::gui::ToQRect(outer).adjusted(0, 0, -1, -1), 1.5, 1.5);
            p.setBrush(red ? QColor(0, 0, 255) : QColor(255, 255, 255));
            p.drawRect(qi);
        }
        p.restore();
    }
    QPainter& p = dc.Painter();
    p.save();
    p.translate(dc.GetViewportOrg().x, dc.GetViewportOrg().y);
    LabelPaintText(p, GetLabelFont(s.font), pal::gui::ToQColor(palette(PaletteIndex(s.entry))), l.textX + s.dx,
                   l.textY + s.dy, 0, LabelQText(text), true);
    p.restore();
}

} // namespace

void SetLabelMapFont(const pal::gui::LogFont_t& font)
{
    LabelMapFontSlot() = font;
    if (label_fonts_created) ReleaseLabelResources();
}

const pal::gui::LogFont_t& LabelMapFont() { return LabelMapFontSlot(); }

void CreateLabelFonts()
{
    auto& fonts = LabelFontSlots();
    for (int i = 0; i < kLabelFontCount; ++i) fonts[std::size_t(i)] = LabelMakeFont(i);
    GetLabelMetrics().Clear();
    // The halo shapes were made with the fonts of before.
    ++label_font_generation;
    label_fonts_created = true;
}

void ReleaseLabelResources()
{
    if (label_fonts_created) {
        for (auto& f : LabelFontSlots()) f.reset();
        label_fonts_created = false;
    }
    CreateLabelFonts();
}

const pal::gui::Font_t& GetLabelFont(int font)
{
    glo::Assert(font >= 0 && font < kLabelFontCount, "MAP_Label", 955);
    if (!label_fonts_created) CreateLabelFonts();
    return *LabelFontSlots()[std::size_t(font)];
}

LabelMetrics_t& GetLabelMetrics()
{
    static LabelMetrics_t metrics([](int font, unsigned char c) {
        const QFontMetrics fm(GetLabelFont(font).GetQFont());
        const QString s = LabelQText(std::string(1, char(c)));
        return LabelSize_t{fm.horizontalAdvance(s), fm.height()};
    });
    return metrics;
}

std::string LabelTextToUtf8(const std::string& text)
{
    std::u32string wide;
    std::string_view rest(text);
    while (!rest.empty()) {
        const pal::DecodedChar_t d = pal::DecodeChar(1252, rest);
        wide.push_back(d.ch);
        rest.remove_prefix(std::max<std::size_t>(1, d.length));
    }
    return QString::fromUcs4(wide.data(), int(wide.size())).toStdString();
}

MapPalette_t PaletteFrom(std::vector<pal::gui::Color_t> entries)
{
    return [entries = std::move(entries)](Colour_t c) -> pal::gui::Color_t {
        switch (c >> 24) {
        case 1: {
            const std::size_t n = c & 0xFFFFu;
            return n < entries.size() ? entries[n] : 0;
        }
        case 2: return c & 0xFFFFFFu;
        default: return c & 0xFFFFFFu;
        }
    };
}

const pal::gui::ImageList_t* GetLabelShieldImages()
{
    static const std::unique_ptr<gdi::ImageList_t> list = []() -> std::unique_ptr<gdi::ImageList_t> {
        try {
            auto made = std::make_unique<gdi::ImageList_t>(4400u, 27, 27, 0, pal::gui::Color_t(0x808080));
            if (made->GetImageCount() < 8) return nullptr;
            return made;
        } catch (const std::exception&) {
            return nullptr;  // no language file, or no strip in it
        }
    }();
    return list.get();
}

void DrawLabel(pal::gui::Dc_t& dc, const Label_t& l, const pal::gui::ImageList_t* shields, const pal::gui::Rect_t& clip,
               const MapPalette_t& palette)
{
    if (l.style >= 2 && l.style <= 7) {
        LabelDrawShield(dc, l, shields, palette);
        return;
    }
    const QString text = LabelQText(l.fold ? FoldLabelText(l.text) : l.text);
    const pal::gui::Font_t& font = GetLabelFont(l.font);
    const pal::gui::Color_t colour = palette(l.colour);
    if (LabelColorScheme() == 0) LabelDrawHalo(dc, l, font, text, clip, colour);
    QPainter& p = dc.Painter();
    p.save();
    const pal::gui::Point_t o = dc.GetViewportOrg();
    p.translate(o.x, o.y);
    p.setClipRect(pal::gui::ToQRect(clip), Qt::IntersectClip);
    LabelPaintText(p, font, pal::gui::ToQColor(colour), l.textX, l.textY, l.angle, text, false);
    p.restore();
}

void DrawLabels(pal::gui::Dc_t& dc, const Dymo_t& dymo, const pal::gui::ImageList_t* shields,
                const pal::gui::Rect_t& clip, const MapPalette_t& palette)
{
    const pal::gui::BkMode_t old = dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    const std::vector<const Label_t*> placed = dymo.Placed();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // The picture under the next name is asked for while this one is drawn: its halo reads
        // it, and the picture is too large to stay near the processor.
        if (i + 1 < placed.size()) LabelPrefetchUnder(dc, *placed[i + 1], clip);
        DrawLabel(dc, *placed[i], shields, clip, palette);
    }
    dc.SetBkMode(old);
}

} // namespace map
