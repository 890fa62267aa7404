#ifndef MAP_LABEL_H
#define MAP_LABEL_H
// MAP_Label.h - one map label: the text naming a point, a line or an area, or a road-number
// shield on a line. How each kind is built (text, font, colour, priority and the screen
// quadrilateral it covers), the label fonts and colours, text measuring with a per-character
// extent cache, and the exact overlap test. Drawing lives with the Qt side (map_draw).

#include "map/MAP_Constants.h"
#include "map/MAP_Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace map {

// The label fonts. R0 to R60 are the rotated fonts of line labels: Ri turns the text by
// (2700 + 30 i) modulo 3600 tenths of a degree.
enum LabelFont_e : int {
    kLabelFontF10 = 0, kLabelFontF11, kLabelFontF6, kLabelFontF15, kLabelFontF10b, kLabelFontF10c,
    kLabelFontF8, kLabelFontF7, kLabelFontF10d, kLabelFontF8b, kLabelFontF10e, kLabelFontF6b,
    kLabelFontF6u, kLabelFontS15, kLabelFontS12, kLabelFontR0,
    kLabelFontCount = kLabelFontR0 + 61
};

// How a label font is made from the map font: a point font (height in tenths of a point) or a
// pixel font, underlined or not, turned by escapement tenths of a degree.
struct LabelFontChoice_t {
    int pointTenths = 0;  // 0 for a pixel font
    int pixelHeight = 0;  // 0 for a point font
    bool underline = false;
    int escapement = 0;
};
// From the map font's height (read as tenths of a point); a font outside the list is
// glo::Assert_t.
LabelFontChoice_t LabelFontChoiceFor(int font, int mapFontHeight);

// The text angle of a rotated line label (tenths of a degree) to its rotated font: angles that
// would read right to left are turned half round first.
int RotatedLabelFontFor(int angle);
// The angle of a segment's text, ordered left to right and snapped to 3 degrees (0 to 3598).
int LineLabelAngle(IntPoint_t a, IntPoint_t b);

// The two label colours of a colour scheme (0 day, 1 night; another value is glo::Assert_t),
// process-wide; the halo is drawn only in scheme 0.
void SetLabelColorScheme(int scheme);
int LabelColorScheme();
Colour_t MainLabelColour();
Colour_t SecondaryLabelColour();

struct LabelSize_t {
    int cx = 0;
    int cy = 0;
    bool operator==(const LabelSize_t& o) const { return cx == o.cx && cy == o.cy; }
};

// Measures label text as the sum of the single characters' widths and their largest height,
// asking the measuring function once per font and character (kerning is not taken into
// account). Clear() empties the cache when the fonts are made anew.
class LabelMetrics_t {
public:
    using CharExtent_t = std::function<LabelSize_t(int font, unsigned char c)>;
    explicit LabelMetrics_t(CharExtent_t charExtent) : charExtent_(std::move(charExtent)) {}

    LabelSize_t Measure(int font, const std::string& text);
    void Clear() { cache_.clear(); }
    std::size_t CachedCharacters() const;

private:
    CharExtent_t charExtent_;
    std::map<int, std::map<unsigned char, LabelSize_t>> cache_;
};

// The size of a road shield for its text (after the shield code): 27 x 27 for fewer than 4
// characters, else the text's width in the shield font plus 6 by 19; style 1 is (0, 0).
LabelSize_t ShieldSize(LabelMetrics_t& metrics, const std::string& text, int style);

// What a point label needs of its point record beyond type and subtype.
struct PointLabelInput_t {
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    unsigned featureClass = 0;  // of the point class table
    std::uint32_t labelId = 0;
    std::string text;           // read with option 2 (18 for class 35 subtype 1)
    std::string secondText;     // class 30: the label read with option 1
    int extendedKind = 0;       // 2 depth, 3 elevation, 5 colour code, 9 sounding value ...
    double value = 0;           // the record's value in its engine unit
    int valueUnit = 2;          // the engine unit code of MdbUnitsToMetres
    int valueKind = 0;
    unsigned colourCode = 0;    // extended kind 5
    bool symbolImageIsZero = false;
    int symbolOpaqueColumn = 0; // first value of the symbol's opaque-column pair
};

// The display units and switches labels follow.
struct LabelUnits_t {
    int elevationUnit = 1;      // 0 feet, 1 metres
    int depthUnit = 1;          // 0 feet, 1 metres, 2 fathoms
    bool displaySoundings = true;
};

// A value given in elevation (or depth) unit 0 shown in the display unit: "" when the text is no
// number.
std::string ConvertElevationText(const std::string& text, int displayUnit);
std::string ConvertDepthText(const std::string& text, int displayUnit);
// Metres in the display unit with one decimal, a trailing ".0" removed.
std::string FormatMetresShort(double metres, int displayUnit, bool depth);

class Label_t {
public:
    enum Kind_e : int { kArea = 0, kLine = 1, kPoint = 2 };

    std::array<IntPoint_t, 4> corners{};  // P0..P3, see Overlaps
    int angle = 0;
    bool axisAligned = true;
    int style = 1;                        // 1 plain, 2-7 shield code + 1
    std::uint32_t labelId = 0;
    int textX = 0;
    int textY = 0;
    int font = kLabelFontF10;
    int priority = 0;
    std::string text;
    bool fold = false;
    Colour_t colour = PaletteIndex(0);
    int kind = kPoint;

    void InitArea(LabelMetrics_t& metrics, std::uint32_t labelId, unsigned areaClass, std::string text,
                  IntPoint_t anchor, int priority);
    void InitLine(LabelMetrics_t& metrics, std::uint32_t labelId, IntPoint_t a, IntPoint_t b, int priority,
                  std::string text);
    void InitPoint(LabelMetrics_t& metrics, const PointLabelInput_t& point, const LabelUnits_t& units,
                   IntPoint_t at, int priority);

    // Exact test of the two quadrilaterals; edges count as inside.
    bool Overlaps(const Label_t& other) const;
    // The axis-aligned box of the corners.
    IntRect_t Bounds() const;

    // Sets an axis-aligned rectangle in the corner order (left, bottom), (left, top), (right,
    // top), (right, bottom).
    void SetRect(int left, int top, int right, int bottom);
};

// The font of an area label by area class, and of a point label by point class and subtype.
int AreaLabelFont(unsigned areaClass);
int PointLabelFont(unsigned pointClass, unsigned subtype);

// An upper-case label of a code-page-1252 map in mixed case: each word's first letter stays
// upper case, its other letters go lower case (the length never changes).
std::string FoldLabelText(const std::string& text);

// The halo's lightening of one map pixel (0x00RRGGBB) behind text of the given colour (already
// resolved to RGB): pixels near the text's brightness, under a dark text, are lightened.
std::uint32_t LightenForHalo(std::uint32_t pixel, std::uint32_t textRgb);

} // namespace map

#endif
