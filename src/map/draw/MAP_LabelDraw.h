#ifndef MAP_LABELDRAW_H
#define MAP_LABELDRAW_H
// MAP_LabelDraw.h - the label fonts made from the map font, text measuring with them, and the
// drawing of labels: plain text with a light halo in the day scheme, rotated line labels and
// road shields (pictures for short numbers, frames for long ones).

#include "map/MAP_Dymo.h"
#include "map/MAP_Label.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace map {

// The map font the label fonts are made from (the MapFont setting); its height is read as
// tenths of a point. DejaVu Sans of height 13 until set.
void SetLabelMapFont(const pal::gui::LogFont_t& font);
const pal::gui::LogFont_t& LabelMapFont();
// The height of a point font of the given tenths of a point on a 96 dots-per-inch screen, as a
// character height (negative). A map font the user chose keeps its character height as a
// negative height: the size of a point font made from it does not depend on the sign.
std::int32_t PointFontHeight(std::int32_t tenths);

// Makes every label font from the current map font and empties the text extent cache.
void CreateLabelFonts();
// Drops the fonts and makes them anew (after the map font changed).
void ReleaseLabelResources();
// One label font (made on first use); a font outside the list is glo::Assert_t.
const pal::gui::Font_t& GetLabelFont(int font);
// Text measuring with the label fonts, each character of a font measured once.
LabelMetrics_t& GetLabelMetrics();

// A label text of the map's code page (1252) in UTF-8.
std::string LabelTextToUtf8(const std::string& text);

// Resolves a map colour: palette-relative values (0x01000000 + entry) through the palette,
// palette-RGB values (0x02rrggbb) and plain ones as they stand. An entry beyond the palette is
// black.
using MapPalette_t = std::function<pal::gui::Color_t(Colour_t)>;
MapPalette_t PaletteFrom(std::vector<pal::gui::Color_t> entries);

// Draws the label; shields takes the shield pictures by style (27 x 27).
void DrawLabel(pal::gui::Dc_t& dc, const Label_t& label, const pal::gui::ImageList_t* shields,
               const pal::gui::Rect_t& clip, const MapPalette_t& palette);
// Draws every placed label, cell by cell.
// The road shield pictures by style (27 x 27, grey 0x808080 transparent), made on first use from
// the language file's strip; none when the file has no strip of at least 8 pictures (shields
// then show their frames and texts only).
const pal::gui::ImageList_t* GetLabelShieldImages();

void DrawLabels(pal::gui::Dc_t& dc, const Dymo_t& dymo, const pal::gui::ImageList_t* shields,
                const pal::gui::Rect_t& clip, const MapPalette_t& palette);

} // namespace map

#endif
