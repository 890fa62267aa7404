#ifndef MAP_MAPPRINT_H
#define MAP_MAPPRINT_H
// MAP_MapPrint.h - a map window printed on one A4 page of a PDF file (Qt's print support).

#include <string>

namespace map {

class Window_t;

// Prints the window's picture at the resolution (dots per inch); false when the file cannot be
// written. The window's own exceptions of printing pass on.
bool PrintMapToPdf(Window_t& window, const std::string& path, int dpi = 150);

} // namespace map

#endif
