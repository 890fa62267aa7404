// MAP_Label.cpp - label building, measuring and the overlap test.

#include "map/MAP_Label.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace map {

namespace {

// Builds area, line and point labels, measures them and tests whether two of them overlap. Each
// Init method settles text and font first, measures through LabelMetrics_t, and then derives the
// text position and the four corners from the size. The corners follow a fixed order, P0 lowest,
// P1 leftmost, P2 highest and P3 rightmost, which Overlaps relies on. The colour scheme is shared
// state read while a label is built, so a later change leaves finished labels as they are. Init
// only sets the fold flag; FoldLabelText does the change of case separately.
int label_scheme = 0;
// These start values equal the ones SetLabelColorScheme sets for scheme 0.
Colour_t label_main_colour = PaletteIndex(0);
Colour_t label_secondary_colour = PaletteIndex(2);

constexpr double kLabelFeetInMetres = 0.3048;
constexpr double kLabelFathomInMetres = 1.8288;

int LabelTruncHalf(int v) { return v / 2; }  // toward zero

// Rounds the way the rotation of a label does: add a half, truncate toward zero.
int LabelRotRound(double t) { return static_cast<int>(t + 0.5); }

// Accepts a finite number with blanks around it and nothing else: " +12.5 " gives 12.5, while "12
// ft" fails because parsing must reach the end.
bool LabelParseNumber(const std::string& text, double& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    if (b == e) return false;
    // from_chars does not accept a leading plus sign.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, e, value);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(value);
}

std::string LabelFormatFixed(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Small negative values round to a signed zero, as -0.3 does with no decimals; the sign is
    // dropped.
    if (s == "-0" || s == "-0.0") s.erase(0, 1);
    return s;
}

double LabelElevationFromMetres(double metres, int unit) { return unit == 0 ? metres / kLabelFeetInMetres : metres; }
// Unit 0 is feet, unit 2 fathoms and any other value metres. Elevations know no fathoms, so unit 2
// leaves them in metres.
double LabelDepthFromMetres(double metres, int unit)
{
    if (unit == 0) return metres / kLabelFeetInMetres;
    if (unit == 2) return metres / kLabelFathomInMetres;
    return metres;
}

// The sign tells on which side of the line o-a the point b lies; zero means on the line. The
// differences are formed in int before widening, so they must fit an int.
std::int64_t LabelCross(IntPoint_t o, IntPoint_t a, IntPoint_t b)
{
    return std::int64_t(a.x - o.x) * (b.y - o.y) - std::int64_t(a.y - o.y) * (b.x - o.x);
}

int LabelSign(std::int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool LabelSameStrictSign(std::int64_t a, std::int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// Inside the quadrilateral P0..P3 unless the point lies strictly beyond both edges of one pair
// of opposite edges on the same side; edges count as inside.
bool LabelInside(const std::array<IntPoint_t, 4>& p, IntPoint_t q)
{
    // Opposite edges are walked in the same direction, so a point between them gets opposite
    // signs. With corners (0,10), (0,0), (20,0), (20,10) and q (5,5), a is 100 and b is -100.
    const std::int64_t a = LabelCross(p[1], p[2], q);
    const std::int64_t b = LabelCross(p[0], p[3], q);
    if (LabelSameStrictSign(a, b)) return false;
    const std::int64_t c = LabelCross(p[2], p[3], q);
    const std::int64_t d = LabelCross(p[1], p[0], q);
    return !LabelSameStrictSign(c, d);
}

bool LabelSegmentsCross(IntPoint_t a, IntPoint_t b, IntPoint_t c, IntPoint_t d)
{
    const int d1 = LabelSign(LabelCross(a, b, c));
    const int d2 = LabelSign(LabelCross(a, b, d));
    // A positive product puts c and d strictly on one side of a-b. Signs are multiplied instead of
    // the cross products, which could overflow.
    if (d1 * d2 > 0) return false;
    const int d3 = LabelSign(LabelCross(c, d, a));
    const int d4 = LabelSign(LabelCross(c, d, b));
    if (d3 * d4 > 0) return false;
    if (d3 != 0 && d4 != 0) return true;
    // Touching or collinear: the open ranges must overlap.
    const bool onY = a.x == b.x;
    const int ab1 = onY ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const int ab2 = onY ? std::max(a.y, b.y) : std::max(a.x, b.x);
    const int cd1 = onY ? std::min(c.y, d.y) : std::min(c.x, d.x);
    const int cd2 = onY ? std::max(c.y, d.y) : std::max(c.x, d.x);
    // The strict comparison keeps collinear segments that merely meet end to end from crossing:
    // 0..10 and 10..20 give 10 < 10.
    return std::max(ab1, cd1) < std::min(ab2, cd2);
}

} // namespace

// Fills either pointTenths, scaled by h, or a fixed pixelHeight that ignores h.
LabelFontChoice_t LabelFontChoiceFor(int font, int h)
{
    LabelFontChoice_t s;
    switch (font) {
    case kLabelFontF10: case kLabelFontF10b: case kLabelFontF10c: case kLabelFontF10d: case kLabelFontF10e:
        s.pointTenths = h * 10; break;
    case kLabelFontF11: s.pointTenths = h * 11; break;
    case kLabelFontF6: case kLabelFontF6b: s.pointTenths = h * 6; break;
    case kLabelFontF6u: s.pointTenths = h * 6; s.underline = true; break;
    case kLabelFontF15: s.pointTenths = h * 15; break;
    case kLabelFontF8: case kLabelFontF8b: s.pointTenths = h * 8; break;
    case kLabelFontF7: s.pointTenths = h * 7; break;
    case kLabelFontS15: s.pixelHeight = 15; break;
    case kLabelFontS12: s.pixelHeight = 12; break;
    default:
        glo::Assert(font >= kLabelFontR0 && font < kLabelFontCount, "MAP_Label", 929);
        s.pointTenths = static_cast<int>(h * 10 * 0.83);
        // Rotated fonts step by 3 degrees, in tenths: index 0 gives 2700, index 30 gives 0 and
        // index 60 gives 900. RotatedLabelFontFor is the inverse and must change together with
        // this.
        s.escapement = (2700 + 30 * (font - kLabelFontR0)) % 3600;
        break;
    }
    return s;
}

int RotatedLabelFontFor(int a)
{
    // Angles that would put the text upside down are turned by half a circle; exactly 900 and 2700
    // stay.
    if (a >= 901 && a <= 1799) a += 1800;
    else if (a >= 1800 && a <= 2699) a -= 1800;
    // Shifts the start to 2700 so that the index runs from 0 to 60: 450 becomes 1350, index 45,
    // whose escapement is 450 again.
    const int turned = a + 900 < 3600 ? a + 900 : a - 2700;
    const int i = static_cast<int>(double(float(turned) * (1.0f / 30.0f)) + 0.5);
    return kLabelFontR0 + std::clamp(i, 0, 60);
}

// The result is in tenths of a degree, a multiple of 30, within 0..900 or 2700..3570, so the text
// reads from left to right. Two equal points give 900.
int LineLabelAngle(IntPoint_t a, IntPoint_t b)
{
    if (b.x < a.x || (a.x == b.x && a.y < b.y)) std::swap(a, b);
    const int dx = b.x - a.x;
    // Window y grows downwards, hence the reversed difference: a rising line gets a positive
    // angle.
    const int dy = a.y - b.y;
    int angle;
    if (dx == 0) angle = 900;
    else if (dy == 0) angle = 0;
    else {
        angle = static_cast<int>(std::atan2(double(dy), double(dx)) * 1800.0 / M_PI);
        if (angle < 0) angle += 3600;
    }
    // Rounds to the 3-degree steps of the rotated fonts: (0,0) to (100,50) gives 3335 and then
    // 3330.
    angle = static_cast<int>(double(float(angle) * (1.0f / 30.0f)) + 0.5) * 30;
    // A nearly level falling line can round up to a full turn, 3590 to 3600, and must become 0 for
    // the test in InitLine.
    if (angle > 3598) angle -= 3600;
    return angle;
}

void SetLabelColorScheme(int scheme)
{
    glo::Assert(scheme == 0 || scheme == 1, "MAP_Label", 1891);
    label_scheme = scheme;
    label_main_colour = PaletteIndex(scheme == 0 ? 0 : 50);
    label_secondary_colour = PaletteIndex(scheme == 0 ? 2 : 9);
}

int LabelColorScheme() { return label_scheme; }
Colour_t MainLabelColour() { return label_main_colour; }
Colour_t SecondaryLabelColour() { return label_secondary_colour; }

// The width is the sum of single-character widths and the height the largest one: 6 by 12 and 8 by
// 11 give 14 by 12. Extents are cached by font and byte.
LabelSize_t LabelMetrics_t::Measure(int font, const std::string& text)
{
    LabelSize_t total;
    if (text.empty()) return total;
    for (const char ch : text) {
        // Without the cast, bytes above 0x7F could become negative keys.
        const auto c = static_cast<unsigned char>(ch);
        LabelSize_t size;
        const auto known = cache_[font].find(c);
        if (known != cache_[font].end()) size = known->second;
        else {
            // Measuring may make the fonts, which empties the cache: look the font up again.
            size = charExtent_(font, c);
            cache_[font].emplace(c, size);
        }
        total.cx += size.cx;
        total.cy = std::max(total.cy, size.cy);
    }
    return total;
}

// Counts pairs of font and character, so one character measured in two fonts counts twice.
std::size_t LabelMetrics_t::CachedCharacters() const
{
    std::size_t n = 0;
    for (const auto& f : cache_) n += f.second.size();
    return n;
}

LabelSize_t ShieldSize(LabelMetrics_t& metrics, const std::string& text, int style)
{
    if (style == 1) return {};
    // Up to three characters get a fixed square without measuring; longer text widens the shield,
    // so a width of 40 gives 46 by 19.
    if (text.size() < 4) return {27, 27};
    return {metrics.Measure(style == 2 ? kLabelFontS12 : kLabelFontS15, text).cx + 6, 19};
}

// The incoming text is in feet. "1000" gives "305" in metres, and text that is not a number gives
// an empty string.
std::string ConvertElevationText(const std::string& text, int unit)
{
    double v = 0;
    if (!LabelParseNumber(text, v)) return {};
    return LabelFormatFixed(LabelElevationFromMetres(v * kLabelFeetInMetres, unit), 0);
}

// Also takes feet, but keeps one decimal even when it is zero: "60" with unit 2 gives "10.0".
std::string ConvertDepthText(const std::string& text, int unit)
{
    double v = 0;
    if (!LabelParseNumber(text, v)) return {};
    return LabelFormatFixed(LabelDepthFromMetres(v * kLabelFeetInMetres, unit), 1);
}

std::string FormatMetresShort(double metres, int unit, bool depth)
{
    std::string s = LabelFormatFixed(depth ? LabelDepthFromMetres(metres, unit) : LabelElevationFromMetres(metres, unit), 1);
    // Drops a zero decimal, so 12.0 shows as "12" while 12.5 stays.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

int AreaLabelFont(unsigned c)
{
    if ((c >= 2 && c <= 4) || c == 9) return kLabelFontF6;
    if (c >= 5 && c <= 8) return kLabelFontF8;
    if (c == 11) return kLabelFontF10c;
    if (c == 12) return kLabelFontF10d;
    if ((c >= 13 && c <= 21) || c == 24) return kLabelFontF7;
    return kLabelFontF10;
}

int PointLabelFont(unsigned c, unsigned s)
{
    // These subtypes must be picked out before the general test for classes 31 and 32 below: class
    // 32 gives F6u for subtype 8 but F6b for subtype 3.
    if ((c == 31 && s == 2) || (c == 32 && (s == 8 || s == 12))) return kLabelFontF6u;
    if (c == 35) {
        if (s == 1) return kLabelFontF7;
        if (s == 2) return kLabelFontF6;
        if (s == 3) return kLabelFontF8;
        return kLabelFontF10;
    }
    if (c == 27) return s > 1 ? kLabelFontF7 : kLabelFontF8b;
    if ((c >= 1 && c <= 5) || c == 21) return kLabelFontF11;
    if (c == 14 || c == 24 || c == 25 || c == 26 || c == 30) return kLabelFontF6;
    if (c == 15 || c == 16) return kLabelFontF15;
    if (c >= 6 && c <= 10) return kLabelFontF10b;
    if (c == 22) return kLabelFontF8;
    if (c == 0 || c == 17 || c == 18 || c == 19 || c == 23 || c == 28 || c == 29 || c == 33 || c == 34)
        return kLabelFontF7;
    if (c >= 11 && c <= 13) return kLabelFontF8b;
    if (c == 20) return kLabelFontF10e;
    if (c == 31 || c == 32) return kLabelFontF6b;
    return kLabelFontF10;
}

// Expects left <= right and top <= bottom; Overlaps then reads the extremes straight from the
// corners.
void Label_t::SetRect(int left, int top, int right, int bottom)
{
    corners = {IntPoint_t{left, bottom}, IntPoint_t{left, top}, IntPoint_t{right, top}, IntPoint_t{right, bottom}};
    axisAligned = true;
}

IntRect_t Label_t::Bounds() const
{
    // Starting from a real corner instead of zeros keeps the result right for negative
    // coordinates.
    IntRect_t r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const IntPoint_t& p : corners) {
        r.left = std::min(r.left, p.x);
        r.right = std::max(r.right, p.x);
        r.top = std::min(r.top, p.y);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

void Label_t::InitArea(LabelMetrics_t& metrics, std::uint32_t id, unsigned areaClass, std::string labelText,
                       IntPoint_t anchor, int prio)
{
    kind = kArea;
    style = 1;
    angle = 0;
    fold = true;
    colour = MainLabelColour();
    labelId = id;
    text = std::move(labelText);
    priority = prio;
    font = AreaLabelFont(areaClass);
    const LabelSize_t size = metrics.Measure(font, text);
    // Centres the text on the anchor and adds a margin. Anchor (100,50) and size 41 by 12 give
    // text at (80,44) and the rectangle 78, 42, 124, 58.
    textX = anchor.x - LabelTruncHalf(size.cx);
    textY = anchor.y - LabelTruncHalf(size.cy);
    SetRect(textX - 2, textY - 2, textX + size.cx + 3, textY + size.cy + 2);
}

void Label_t::InitLine(LabelMetrics_t& metrics, std::uint32_t id, IntPoint_t a, IntPoint_t b, int prio,
                       std::string labelText)
{
    kind = kLine;
    fold = true;
    colour = MainLabelColour();
    angle = 0;
    axisAligned = true;
    labelId = id;
    priority = prio;
    text = std::move(labelText);
    font = kLabelFontF10;
    const int x = LabelTruncHalf(a.x + b.x);
    const int y = LabelTruncHalf(a.y + b.y);
    const auto first = text.empty() ? 0u : static_cast<unsigned char>(text[0]);
    // A first byte of 1 to 6 is a shield code and gives style 2 to 7. Anything else, empty text
    // included, is a plain label of style 1.
    style = first >= 1 && first <= 6 ? int(first) + 1 : 1;

    if (style != 1) {
        const auto blank = text.find(' ');
        // A shield shows only the part before the first blank. The code byte stays in text and is
        // skipped just for measuring.
        if (blank != std::string::npos) text.resize(blank);
        const LabelSize_t size = ShieldSize(metrics, text.substr(1), style);
        // For a shield this is the centre of the rectangle, not the upper left corner of the text
        // as in a level label.
        textX = x;
        textY = y;
        SetRect(x - size.cx / 2 - 2, y - size.cy / 2 - 2, x + size.cx / 2 + 2, y + size.cy / 2 + 2);
        return;
    }

    angle = LineLabelAngle(a, b);
    font = RotatedLabelFontFor(angle);
    const LabelSize_t size = metrics.Measure(font, text);
    const int w = size.cx;
    const int h = size.cy;
    const int half = LabelTruncHalf(w);
    if (angle == 0) {
        // Labels that lie level or upright get a priority one higher than slanted ones.
        priority = prio + 1;
        SetRect(x - half - 2, y - h - 4, x + half + 4, y);
        textX = x - half;
        textY = y - h - 2;
        return;
    }
    if (angle == 900) {
        priority = prio + 1;
        // The text runs upwards on the left of the line, so it starts at the lower end, y + half.
        SetRect(x - h - 4, y - half - 4, x, y + half + 2);
        textX = x - h - 2;
        textY = y + half;
        return;
    }
    if (angle == 2700) {
        priority = prio + 1;
        // The text runs downwards on the right of the line, so it starts at the upper end, y -
        // half.
        SetRect(x, y - half - 2, x + h + 4, y + half + 4);
        textX = x + h + 2;
        textY = y - half;
        return;
    }

    axisAligned = false;
    const double theta = angle * M_PI / 1800.0;
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    // Turns label coordinates, u along the text and v away from the line, into window coordinates
    // around the midpoint. At angle 450, u = 10 and v = 0 land 7 right and 7 up.
    const auto place = [&](double u, double v) {
        return IntPoint_t{x + LabelRotRound(u * cs - v * sn), y - LabelRotRound(u * sn + v * cs)};
    };
    std::array<IntPoint_t, 4> p = {place(-half - 2, 0), place(-half - 2, h + 4), place(half + 4, h + 4),
                                   place(half + 4, 0)};
    const IntPoint_t origin = place(-w / 2, h + 2);
    textX = origin.x;
    textY = origin.y;

    // When rounding leaves the base level or upright, the corners have no clear extremes, so the
    // bounding box replaces them and the label counts as axis-aligned again.
    if (p[3].x == p[0].x || p[3].y == p[0].y) {
        corners = p;
        const IntRect_t r = Bounds();
        SetRect(r.left, r.top, r.right, r.bottom);
        return;
    }
    // P1 the leftmost corner, P3 the rightmost, P0 the lowest on screen, P2 the highest; on a tie
    // the corner examined first (P0, P3, P1, P2) keeps the place.
    const IntPoint_t order[4] = {p[0], p[3], p[1], p[2]};
    IntPoint_t left = order[0], right = order[0], low = order[0], high = order[0];
    for (const IntPoint_t& q : order) {
        if (q.x < left.x) left = q;
        if (q.x > right.x) right = q;
        if (q.y > low.y) low = q;
        if (q.y < high.y) high = q;
    }
    // This order still runs around the outline, so neighbours stay neighbours, as LabelInside and
    // the diagonals in Overlaps need. For a falling line it starts at p[3] instead of p[0].
    corners = {low, left, high, right};
}

void Label_t::InitPoint(LabelMetrics_t& metrics, const PointLabelInput_t& pt, const LabelUnits_t& units,
                        IntPoint_t at, int prio)
{
    kind = kPoint;
    style = 1;
    angle = 0;
    colour = MainLabelColour();
    priority = prio;
    labelId = pt.labelId;
    text = pt.text;
    const unsigned c = pt.featureClass;
    const bool depthAndSub1 = c == 35 && pt.subtype == 1;
    fold = !(c == 17 || c == 18 || c == 22 || c == 34 || depthAndSub1);
    font = PointLabelFont(c, pt.subtype);
    if (c == 14 || c == 24 || c == 25 || c == 26 || c == 30) colour = SecondaryLabelColour();
    const bool centred = c == 15 || c == 16 || c == 20 || c == 21 || c == 23 || c == 34 ||
                         ((pt.extendedKind == 2 || pt.extendedKind == 9) && pt.symbolImageIsZero);

    if (c == 28) text = ConvertDepthText(text, units.depthUnit);
    else if (c == 29) text = ConvertElevationText(text, units.elevationUnit);
    else if (c == 30) {
        const auto mark = pt.secondText.find('\x1F');
        // The elevation follows the mark, in feet. "Peak" with 1000 after the mark becomes "Peak,
        // 305" in metres; without a readable number the text stays unchanged.
        if (mark != std::string::npos) {
            const std::string elevation = ConvertElevationText(pt.secondText.substr(mark + 1), units.elevationUnit);
            if (!elevation.empty()) text += ", " + elevation;
        }
    }
    // Runs after the conversions above, so a text they emptied because it held no number can still
    // be filled from the value.
    if ((pt.extendedKind == 2 || pt.extendedKind == 3) && text.empty()) {
        const double metres = MdbUnitsToMetres(pt.value, pt.valueUnit);
        text = pt.extendedKind == 2 ? FormatMetresShort(metres, units.depthUnit, true)
                                    : FormatMetresShort(metres, units.elevationUnit, false);
    }
    // A colour code comes from the map: one outside the colour table keeps the label colour.
    if (pt.extendedKind == 5 && pt.colourCode <= 15) colour = GetColor(pt.colourCode, LabelColorScheme());
    if (pt.extendedKind == 9 && units.displaySoundings && pt.valueKind == 5) {
        // Rising features are shown in the elevation unit, the others in the depth unit.
        const bool rising = pt.type == 0x104 && (pt.subtype == 8 || pt.subtype == 12);
        const double metres = MdbUnitsToMetres(pt.value, pt.valueUnit);
        const std::string number =
            FormatMetresShort(metres, rising ? units.elevationUnit : units.depthUnit, !rising);
        // The number is appended to existing text, as in "Rock - 3.5", or stands alone.
        text = text.empty() ? number : text + " - " + number;
    }

    // Measuring has to wait until here, since the steps above may still change the text.
    const LabelSize_t size = metrics.Measure(font, text);
    if (centred) {
        textX = at.x - LabelTruncHalf(size.cx);
        textY = at.y - LabelTruncHalf(size.cy);
    } else {
        // An uncentred label has the lower left corner of its text at the given point.
        textX = at.x;
        textY = at.y - size.cy;
    }
    textX += LabelTruncHalf(pt.symbolOpaqueColumn);
    SetRect(textX - 2, textY - 2, textX + size.cx + 3, textY + size.cy + 2);
}

bool Label_t::Overlaps(const Label_t& b) const
{
    const Label_t& a = *this;
    const auto& A = a.corners;
    const auto& B = b.corners;
    // Compares the bounding boxes through the extreme corners. Edges that just touch pass this
    // test.
    if (!(B[3].x >= A[1].x && A[3].x >= B[1].x && A[0].y >= B[2].y && B[0].y >= A[2].y)) return false;
    if (a.axisAligned && b.axisAligned) return true;
    // Both directions are needed, because a small label inside a large one has none of the large
    // one's corners within it.
    for (const int i : {1, 2, 3, 0})
        if (LabelInside(A, B[i])) return true;
    for (const int i : {1, 2, 3, 0})
        if (LabelInside(B, A[i])) return true;
    // Two long labels can cross like an X with no corner inside the other; their diagonals reveal
    // that.
    return LabelSegmentsCross(A[1], A[3], B[1], B[3]) || LabelSegmentsCross(A[1], A[3], B[2], B[0]) ||
           LabelSegmentsCross(A[2], A[0], B[1], B[3]) || LabelSegmentsCross(A[2], A[0], B[2], B[0]);
}

namespace {

// Leaves out 0xD7 and 0xF7, the multiplication and division signs that sit among the accented
// letters.
bool LabelIsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A ||
           c == 0x9C || c == 0x9E || c == 0x9F || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

unsigned char LabelLower(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;
    // This pair does not follow the fixed distances of the others, so LabelUpper maps it back
    // separately.
    if (c == 0x9F) return 0xFF;
    return c;
}

unsigned char LabelUpper(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
    if (c == 0xFF) return 0x9F;
    return c;
}

} // namespace

std::string FoldLabelText(const std::string& text)
{
    std::string out(text);
    bool inWord = false;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        const bool letter = LabelIsLetter(c);
        // A sharp s (0xDF) has no upper case in the code page and stays as it is.
        if (letter && c != 0xDF) ch = static_cast<char>(inWord ? LabelLower(c) : LabelUpper(c));
        // An apostrophe keeps a word going and digits do so only inside one: "O'NEIL" becomes
        // "O'neil", "A1B" becomes "A1b", but "1ST" becomes "1St".
        inWord = letter || c == '\'' || (inWord && c >= '0' && c <= '9');
    }
    return out;
}

std::uint32_t LightenForHalo(std::uint32_t pixel, std::uint32_t textRgb)
{
    // Only the sum of the three channels matters, so their order in textRgb makes no difference.
    const int c = int(textRgb & 0xFF) + int((textRgb >> 8) & 0xFF) + int((textRgb >> 16) & 0xFF);
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    const int d = std::abs(r + g + b - c);
    // Light text, and pixels already far from the text in brightness, leave the pixel unchanged.
    if (d >= 540 || c >= 385) return pixel;
    // The closer the pixel is to the text, the more it is raised, by at least 116. With black
    // text, red 200 alone gives d = 200 and v = 229, so the result is 255, 229, 229.
    const int v = 295 - d / 3;
    const auto up = [v](int ch) { return std::uint32_t(std::min(255, ch + v)); };
    return (pixel & 0xFF000000u) | (up(r) << 16) | (up(g) << 8) | up(b);
}

} // namespace map
