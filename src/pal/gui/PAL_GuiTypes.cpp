// PAL_GuiTypes.cpp - the fixed system colours and metrics, and the tick clock.
#include "pal/gui/PAL_GuiTypes.h"

#include <chrono>

namespace pal::gui {

// Answers colour and metric queries from constant tables and reads a millisecond clock. The
// functions keep no state and don't ask the desktop for its settings, so they can be called in any
// order and from any thread.
Color_t GetSysColor(SysColor_t which) noexcept
{
    // The classic desktop scheme: pictures drawn offscreen look the same on every machine.
    switch (which) {
    case SysColor_t::kScrollBar: return Rgb(212, 208, 200);
    case SysColor_t::kBackground: return Rgb(58, 110, 165);
    // Rgb puts red in the lowest byte, so this value is 0x006A240A.
    case SysColor_t::kActiveCaption: return Rgb(10, 36, 106);
    case SysColor_t::kInactiveCaption: return Rgb(128, 128, 128);
    case SysColor_t::kMenu: return Rgb(212, 208, 200);
    case SysColor_t::kWindow: return Rgb(255, 255, 255);
    case SysColor_t::kWindowFrame: return Rgb(0, 0, 0);
    case SysColor_t::kMenuText: return Rgb(0, 0, 0);
    case SysColor_t::kWindowText: return Rgb(0, 0, 0);
    case SysColor_t::kCaptionText: return Rgb(255, 255, 255);
    case SysColor_t::kActiveBorder: return Rgb(212, 208, 200);
    case SysColor_t::kInactiveBorder: return Rgb(212, 208, 200);
    case SysColor_t::kAppWorkspace: return Rgb(128, 128, 128);
    case SysColor_t::kHighlight: return Rgb(10, 36, 106);
    case SysColor_t::kHighlightText: return Rgb(255, 255, 255);
    case SysColor_t::kBtnFace: return Rgb(212, 208, 200);
    case SysColor_t::kBtnShadow: return Rgb(128, 128, 128);
    case SysColor_t::kGrayText: return Rgb(128, 128, 128);
    case SysColor_t::kBtnText: return Rgb(0, 0, 0);
    case SysColor_t::kInactiveCaptionText: return Rgb(212, 208, 200);
    case SysColor_t::kBtnHighlight: return Rgb(255, 255, 255);
    case SysColor_t::k3dDkShadow: return Rgb(64, 64, 64);
    case SysColor_t::k3dLight: return Rgb(212, 208, 200);
    case SysColor_t::kInfoText: return Rgb(0, 0, 0);
    case SysColor_t::kInfoBk: return Rgb(255, 255, 225);
    }
    // A value outside the enumeration gives 0, which can't be told from black.
    return 0;
}

std::int32_t GetSystemMetric(SysMetric_t which) noexcept
{
    switch (which) {
    case SysMetric_t::kCxVScroll: case SysMetric_t::kCyHScroll: case SysMetric_t::kCxHScroll:
    case SysMetric_t::kCxHThumb: return 16;
    case SysMetric_t::kCxBorder: case SysMetric_t::kCyBorder: return 1;
    case SysMetric_t::kCxFrame: case SysMetric_t::kCyFrame: return 4;
    case SysMetric_t::kCxIcon: case SysMetric_t::kCyIcon: return 32;
    case SysMetric_t::kCxSmIcon: case SysMetric_t::kCySmIcon: return 16;
    case SysMetric_t::kSwapButton: return 0;
    }
    // An unknown metric also reads as 0, the same as kSwapButton.
    return 0;
}

std::uint32_t TickCount() noexcept
{
    using namespace std::chrono;
    // The steady clock is not moved by changes to the system time. The cast keeps the low 32 bits,
    // so the count wraps after about 49.7 days. Measure spans by unsigned subtraction, which
    // survives the wrap: from 4294967290 to 4 is 10 ms. Comparing two readings with < does not.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace pal::gui
