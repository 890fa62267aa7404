#ifndef MAP_MAPPRINT_H
#define MAP_MAPPRINT_H
// MAP_MapPrint.h - a map window printed on one page: on a printer the user picks in the system's
// print dialog, or on an A4 page of a PDF file (Qt's print support).

#include <string>

class QPrinter;

namespace map {

class Window_t;

// Prints the window's picture at the resolution (dots per inch); false when the file cannot be
// written. The window's own exceptions of printing pass on.
bool PrintMapToPdf(Window_t& window, const std::string& path, int dpi = 150);
// Prints the window's picture on one page of the printer, after the system's print dialog
// unless ask is false (a printer the caller has set up, a PDF file among them). False when the
// user cancels, there is no printer to print on, or the page cannot be written; the window's own
// exceptions of printing pass on.
bool PrintMap(Window_t& window, QPrinter& printer, bool ask = true);

} // namespace map

#endif
