#ifndef BIO_SCREEN_H
#define BIO_SCREEN_H
// BIO_Screen.h - a copy of what a GPS unit's screen shows, as a device-independent bitmap: the
// screen models of the units (how their screen packets are laid out, their colours and the
// fix-ups their pixels need), the screen header, and the conversion of the raw screen into the
// bitmap's information block (a 40-byte BITMAPINFOHEADER and the colour table) and its pixel
// rows (bottom-up).
//
// Everything the unit sends is checked before it is used: a header whose sizes do not fit, a
// piece of screen that would land outside the screen, a fix-up the screen's size cannot take,
// is the unit's fault and fails as iol::Exception_t, never a crash or a huge allocation.

#include "ioa/IOA_Channel.h"
#include "glo/GLO_Exception.h"
#include "thr/THR_Progress.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace bio {

using Rgbq_t = std::array<std::uint8_t, 4>;  // blue, green, red, 0

struct ScreenModel_t {
    std::uint32_t widthCode = 0;  // the kind field's width and the header's layout
    std::uint8_t bpp = 1;         // bits per pixel of the bitmap's colours: 1, 2, 4 or 8
    std::vector<Rgbq_t>* palette = nullptr;
    std::uint32_t fixUp = 0;
};

// By the unit's product id.
const std::map<std::uint16_t, ScreenModel_t>& ScreenModels();

struct ScreenHeader_t {
    std::uint32_t orientation = 0, flip = 0;
    std::uint32_t bytesPerRow = 0, bitsPerPixel = 0, width = 0, rows = 0;
    std::array<std::uint8_t, 16> valueMap{};  // width code 2 only
};

// The header from the first screen packet's payload (iol::Exception_t when it does not fit).
ScreenHeader_t ReadScreenHeader(const std::vector<std::uint8_t>& payload, const ScreenModel_t& model);

// The fix-up of the model on the raw screen.
void ApplyFixUp(std::vector<std::uint8_t>& raw, std::uint32_t fixUp);

struct Bitmap_t {
    std::vector<std::uint8_t> info;    // BITMAPINFOHEADER and colour table
    std::vector<std::uint8_t> pixels;  // rows from the bottom, each padded to 4 bytes
};

Bitmap_t ToBitmap(const std::vector<std::uint8_t>& raw, const ScreenHeader_t& header, const ScreenModel_t& model);

// The largest raw screen or stored image a unit may announce.
constexpr std::uint64_t kLargestScreen = 16u << 20;

// A unit whose screen this program does not know.
class NoScreenModel_t : public glo::Exception_t {
public:
    NoScreenModel_t(const char* sourceFile, unsigned line) : glo::Exception_t(sourceFile, line, {}, {}) {}
};

// Asks the unit over the channel for its screen and returns it as a bitmap; the progress counts
// the screen's bytes. iol::Exception_t for a unit without a screen model.
Bitmap_t CaptureScreen(ioa::Channel_t& channel, thr::Progress_t& progress);

} // namespace bio

#endif
