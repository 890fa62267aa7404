#ifndef APP_TURNIMAGELIST_H
#define APP_TURNIMAGELIST_H
// APP_TurnImageList.h - the turn pictures of the status view: 25 square cells of one bitmap
// strip (resource 794, 60 by 60 pixels a cell; RGB(128, 128, 128) is transparent), the picture
// now shown, the picture of a route manoeuvre and the drawing of the current picture stretched
// into any square.

#include <QImage>

#include <cstdint>

class QPainter;
class QRect;

namespace app {

class TurnImageList_t {
public:
    enum TurnType_t : std::int32_t {
        kStraight = 0, kBearRight = 1, kRight = 2, kSharpRight = 3, kUTurn = 4, kSharpLeft = 5, kLeft = 6,
        kBearLeft = 7, kKeep = 8, kExitLeft = 9, kExitRight = 10, kNoConnection = 11, kWaitingForFix = 12,
        kNotGuiding = 13, kArriving = 14, kDestination = 15, kInitial = 24,
    };
    static constexpr std::uint32_t kBitmap = 794;
    static constexpr std::int32_t kCellSize = 60;
    static constexpr std::int32_t kCellCount = 25;

    // The picture of a manoeuvre (its first byte: the low five bits the kind, bit 7 an exit,
    // bit 6 to the left); -1 for the kinds that keep the picture shown.
    static std::int32_t PictureOf(std::uint8_t maneuver) noexcept;

    // Sets the current picture from a manoeuvre (some kinds keep the one shown).
    void SetTurnType(std::uint8_t maneuver) noexcept;
    void SetImage(std::int32_t image) noexcept { current_ = image; }
    std::int32_t GetImage() const noexcept { return current_; }

    // The current picture stretched into the square; the strip is read on the first draw
    // (gdi::RenderFailed_t when the resource file has none of the right size).
    void Draw(QPainter& painter, const QRect& target);
    const QImage& Strip();

private:
    std::int32_t current_ = kInitial;
    QImage strip_;
    QImage stretched_;  // the current picture at the size drawn last
    std::int32_t stretchedImage_ = -1;
};

} // namespace app

#endif
