#ifndef PAL_GUITYPES_H
#define PAL_GUITYPES_H
// PAL_GuiTypes.h - the plain values of the window layer: points, sizes, rectangles, colours,
// window ids, message numbers, key codes and the flags that come with mouse and key input.
// Nothing here needs Qt, so callers of the window layer can hold these values in any library.

#include <cstdint>

namespace pal::gui {

struct Point_t {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Point_t& a, const Point_t& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Point_t& a, const Point_t& b) { return !(a == b); }
};

struct Size_t {
    std::int32_t cx = 0, cy = 0;
    friend bool operator==(const Size_t& a, const Size_t& b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const Size_t& a, const Size_t& b) { return !(a == b); }
};

// Right and bottom are exclusive, as the drawing and window calls use them.
struct Rect_t {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    std::int32_t Width() const noexcept { return right - left; }
    std::int32_t Height() const noexcept { return bottom - top; }
    bool IsEmpty() const noexcept { return right <= left || bottom <= top; }
    bool Contains(Point_t p) const noexcept { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect_t Offset(std::int32_t dx, std::int32_t dy) const noexcept { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect_t Inflate(std::int32_t dx, std::int32_t dy) const noexcept { return {left - dx, top - dy, right + dx, bottom + dy}; }
    friend bool operator==(const Rect_t& a, const Rect_t& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const Rect_t& a, const Rect_t& b) { return !(a == b); }
};

// A colour as 0x00BBGGRR, the order the stored settings and colour tables use.
using Color_t = std::uint32_t;
constexpr Color_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<Color_t>(r) | static_cast<Color_t>(g) << 8 | static_cast<Color_t>(b) << 16;
}
constexpr std::uint8_t RedOf(Color_t c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(Color_t c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(Color_t c) { return static_cast<std::uint8_t>(c >> 16); }

// A window's stable id: never reused while the process runs, 0 is no window. Ids, not
// pointers, travel between threads and in messages.
using WindowId_t = std::uint32_t;
constexpr WindowId_t kNoWindow = 0;

// Message numbers the layer itself delivers to Window_t::OnMessage. Numbers from kMsgApp up
// are the program's own.
enum : std::uint32_t {
    kMsgNull = 0,
    kMsgClose = 0x0010,
    kMsgCommand = 0x0111,
    kMsgTimer = 0x0113,
    kMsgUser = 0x0400,
    kMsgApp = 0x8000,
};

// Dialog result and standard button ids.
enum : std::int32_t {
    kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7,
    kIdClose = 8, kIdHelp = 9, kIdApply = 12321,
};

// Command notification codes (Window_t::OnCommand).
enum : std::uint32_t {
    kBnClicked = 0,
    kBnDoubleClicked = 5,
    kEnSetFocus = 0x0100,
    kEnKillFocus = 0x0200,
    kEnChange = 0x0300,
    kCbnSelChange = 1,
    kCbnEditChange = 5,
    kCbnDropDown = 7,
};

// Notification codes (Window_t::OnNotify).
enum : std::int32_t {
    kNmClick = -2,
    kNmDblClk = -3,
    kNmRClick = -5,
    kNmSetFocus = -7,
    kNmKillFocus = -8,
    kLvnItemChanged = -101,
    kLvnColumnClick = -108,
    kLvnKeyDown = -155,
    kHdnEndDrag = -311,
    kTcnSelChange = -551,
};

// Mouse and key modifier flags that come with mouse input.
enum : std::uint32_t {
    kMkLButton = 0x0001,
    kMkRButton = 0x0002,
    kMkShift = 0x0004,
    kMkControl = 0x0008,
    kMkMButton = 0x0010,
};

enum class MouseAction_t : std::uint8_t {
    kMove, kLeftDown, kLeftUp, kLeftDoubleClick, kRightDown, kRightUp, kRightDoubleClick,
    kMiddleDown, kMiddleUp,
};

struct MouseInput_t {
    MouseAction_t action = MouseAction_t::kMove;
    std::uint32_t flags = 0;    // kMk*
    Point_t point;              // client coordinates
    std::uint32_t time = 0;     // milliseconds, the tick clock of the input
};

struct WheelInput_t {
    std::int32_t delta = 0;     // multiples of 120, positive away from the user
    bool horizontal = false;
    std::uint32_t flags = 0;    // kMk*
    Point_t point;              // screen coordinates
};

// Virtual key codes, the numbers the program's key tables use.
enum : std::uint32_t {
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
    kVkMenu = 0x12, kVkPause = 0x13, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21,
    kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
    kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
    // '0'-'9' and 'A'-'Z' are their ASCII codes
    kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E,
    kVkDivide = 0x6F, kVkF1 = 0x70, kVkF24 = 0x87, kVkOemPlus = 0xBB, kVkOemComma = 0xBC,
    kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
};

struct KeyInput_t {
    std::uint32_t key = 0;      // kVk*
    bool repeat = false;
    bool shift = false, control = false, alt = false;
};

// System colours (GetSysColor), from a fixed table so that pictures are the same everywhere.
enum class SysColor_t : std::uint8_t {
    kScrollBar, kBackground, kActiveCaption, kInactiveCaption, kMenu, kWindow, kWindowFrame,
    kMenuText, kWindowText, kCaptionText, kActiveBorder, kInactiveBorder, kAppWorkspace,
    kHighlight, kHighlightText, kBtnFace, kBtnShadow, kGrayText, kBtnText, kInactiveCaptionText,
    kBtnHighlight, k3dDkShadow, k3dLight, kInfoText, kInfoBk,
};
Color_t GetSysColor(SysColor_t which) noexcept;

// System metrics (GetSystemMetrics), fixed as well.
enum class SysMetric_t : std::uint8_t {
    kCxVScroll, kCyHScroll, kCxHScroll, kCxHThumb, kCxBorder, kCyBorder, kCxFrame, kCyFrame,
    kCxIcon, kCyIcon, kCxSmIcon, kCySmIcon, kSwapButton,
};
std::int32_t GetSystemMetric(SysMetric_t which) noexcept;

// Milliseconds since an arbitrary start, wrapping at 2^32 (GetTickCount).
std::uint32_t TickCount() noexcept;

} // namespace pal::gui

#endif
