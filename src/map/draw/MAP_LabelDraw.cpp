// MAP_LabelDraw.cpp - label fonts, measuring and drawing.

#include "map/draw/MAP_LabelDraw.h"

#include "gdi/GDI_ImageList.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_CodePage.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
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

pal::gui::Font_t LabelMakeFont(int font)
{
    const LabelFontChoice_t indexContent = LabelFontChoiceFor(font, LabelMapFontSlot().height);
    pal::gui::LogFont_t lf = LabelMapFontSlot();
    // A point font in tenths of a point on a 96 dots-per-inch screen: a character height.
    lf.height = indexContent.pixelHeight != 0 ? -indexContent.pixelHeight : -std::max(1, (indexContent.pointTenths * 96 + 360) / 720);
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
    p.setFont(font.GetQFont());
    p.setPen(colour);
    p.translate(x, y);
    if (angle != 0) p.rotate(-angle / 10.0);
    p.drawText(QPoint(centre ? -fm.horizontalAdvance(text) / 2 : 0, fm.ascent()), text);
    p.restore();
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
        LabelPaintText(mp, font, Qt::white, l.textX - left + 1, l.textY - top + 1, l.angle, text, false);
    }
    // The text drawn once and spread by one pixel left, right, up and down is the text drawn at
    // the five places. The lightened map under that shape is composed over the map; the map is
    // read without ending the context's painting.
    const std::uint32_t rgb = ((textColour & 0xFF) << 16) | (textColour & 0xFF00) | ((textColour >> 16) & 0xFF);
    const QImage& map = *target;
    static thread_local QImage lit;
    if (lit.width() < w || lit.height() < h)
        lit = QImage(std::max(w, lit.width()), std::max(h, lit.height()), QImage::Format_ARGB32_Premultiplied);
    const auto on = [](const QRgb* row, int x) { return (row[x] & 0xFF) >= 128; };
    // The columns each scratch row's text covers (first, last; first > last for none): the
    // spread is worked out only there, which for a slanted name is a narrow band of its box.
    static thread_local std::vector<std::pair<int, int>> spans;
    spans.assign(std::size_t(h) + 2, {w + 2, -1});
    for (int y = 0; y < h + 2; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        int first = 0, last = w + 1;
        while (first <= last && !on(row, first)) ++first;
        while (last >= first && !on(row, last)) --last;
        if (first <= last) spans[std::size_t(y)] = {first, last};
    }
    for (int y = 0; y < h; ++y) {
        const auto* above = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        const auto* here = reinterpret_cast<const QRgb*>(scratch.constScanLine(y + 1));
        const auto* below = reinterpret_cast<const QRgb*>(scratch.constScanLine(y + 2));
        const auto* under = reinterpret_cast<const QRgb*>(map.constScanLine(top + o.y + y)) + left + o.x;
        auto* out = reinterpret_cast<QRgb*>(lit.scanLine(y));
        // Output column x reads the scratch columns x to x + 2 of the three rows.
        const int first = std::max(0, std::min({spans[std::size_t(y)].first, spans[std::size_t(y) + 1].first,
                                                spans[std::size_t(y) + 2].first}) - 2);
        const int last = std::min(w - 1, std::max({spans[std::size_t(y)].second, spans[std::size_t(y) + 1].second,
                                                   spans[std::size_t(y) + 2].second}));
        std::fill(out, out + w, 0u);
        for (int x = first; x <= last; ++x) {
            const int sx = x + 1;
            const bool inShape = on(here, sx) || on(here, sx - 1) || on(here, sx + 1) || on(above, sx) || on(below, sx);
            if (inShape) out[x] = 0xFF000000u | LightenForHalo(under[x] & 0xFFFFFFu, rgb);
        }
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
    for (const Label_t* l : dymo.Placed()) DrawLabel(dc, *l, shields, clip, palette);
    dc.SetBkMode(old);
}

} // namespace map
