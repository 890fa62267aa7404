// APP_TurnImageList.cpp - the turn pictures.

#include "app/guide/APP_TurnImageList.h"

#include "afx/AFX_Resources.h"
#include "gdi/GDI_Exception.h"

#include <QPainter>

namespace app {

// Turns a route manoeuvre's byte into one picture of a bitmap strip and paints it at the size
// asked for. SetTurnType and SetImage only change current_; the image work waits for Draw, which
// has Strip load the bitmap on first use and keeps one stretched copy until the picture or the
// size changes.
std::int32_t TurnImageList_t::PictureOf(std::uint8_t maneuver) noexcept
{
    switch (maneuver & 0x1F) {
    case 0: case 8: case 12: case 13: case 23: case 24: case 25: return kStraight;
    case 1: case 15: case 18: return kBearRight;
    case 2: return kRight;
    case 3: return kSharpRight;
    case 4: return kUTurn;
    case 5: return kSharpLeft;
    case 6: return kLeft;
    case 7: case 16: case 19: return kBearLeft;
    case 10:
        // Kind 10 needs bit 7 to have a picture: 0x8A is an exit to the right, 0xCA one to the
        // left, and 0x0A gives -1.
        if ((maneuver & 0x80) == 0) return -1;
        return (maneuver & 0x40) != 0 ? kExitLeft : kExitRight;
    case 11: return kKeep;
    case 22: return kDestination;
    default: return -1;
    }
}

void TurnImageList_t::SetTurnType(std::uint8_t maneuver) noexcept
{
    const std::int32_t picture = PictureOf(maneuver);
    if (picture >= 0) current_ = picture;
}

const QImage& TurnImageList_t::Strip()
{
    if (strip_.isNull()) {
        QImage strip = afx::LoadBitmapResource(kBitmap);
        // Must be 1500 by 60 pixels. strip_ is still null when this throws, so the next call tries
        // again.
        if (strip.width() != kCellSize * kCellCount || strip.height() != kCellSize) throw gdi::RenderFailed_t("TurnImageList", 61);
        // The grey of the strip is transparent.
        strip = strip.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = qRgb(128, 128, 128);
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) line[x] = 0;
        }
        strip_ = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return strip_;
}

void TurnImageList_t::Draw(QPainter& painter, const QRect& target)
{
    const QImage& strip = Strip();
    // Comes after Strip, so a bad bitmap throws even when there is nothing to draw.
    if (current_ < 0 || current_ >= kCellCount || target.isEmpty()) return;
    // The picture is stretched once for a size and kept: a repaint only copies it.
    if (stretched_.isNull() || stretchedImage_ != current_ || stretched_.size() != target.size()) {
        // The cell is cut out before scaling, or the smoothing would mix in its neighbours;
        // picture 2 starts at x = 120.
        stretched_ = strip.copy(current_ * kCellSize, 0, kCellSize, kCellSize)
                         .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        stretchedImage_ = current_;
    }
    painter.drawImage(target.topLeft(), stretched_);
}

} // namespace app
