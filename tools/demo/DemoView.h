#ifndef TOOLS_DEMO_DEMOVIEW_H
#define TOOLS_DEMO_DEMOVIEW_H
// DemoView.h - the map window over the product of a folder: on screen (velmor-demo view) or drawn
// off screen into a PNG file (velmor-demo render).

#include <string>

namespace map {
class Window_t;
}

namespace demo {

// velmor-demo view DIR
int RunView(int argc, char** argv);
// velmor-demo render DIR --center LAT,LON --scale S --size WxH [--night] [--shade] --png FILE
// (S in metres per pixel).
int RunRender(int argc, char** argv);

// Opens the first product the catalogue of the folder registers in the window (the folder's
// registry becomes the process's). Throws std::exception subclasses with a clear message.
void OpenFolderProduct(map::Window_t& window, const std::string& folder);

// The projector scale (semicircles of latitude per pixel) of a ground distance per pixel.
double ScaleOfMetresPerPixel(double metres);

} // namespace demo

#endif
