// CEL_MoonPhasesCtrl.cpp - the moon's phase as a picture and a text.

#include "cel/gui/CEL_MoonPhasesCtrl.h"

#include "afx/AFX_Resources.h"
#include "cel/gui/CEL_Celestial.h"
#include "cel/gui/CEL_WindowClass.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Dialog.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace cel {

MoonPhasesCtrl_t::MoonPhasesCtrl_t(const geo::Position_t& position, glo::Time_t time) : position_(position), time_(time)
{
    RegisterControlClass(MoonPhasesCtrl_t::kClassName);
}

MoonPhasesCtrl_t::~MoonPhasesCtrl_t() { Destroy(); }

void MoonPhasesCtrl_t::SetData(const geo::Position_t& position, glo::Time_t time)
{
    position_ = position;
    time_ = time;
    if (HasWindow()) Invalidate(true);
}

int MoonPhasesCtrl_t::DarkWidth(int width, double cosine)
{
    return static_cast<int>(std::floor(width * (100 - (1 - cosine) * 50) * 0.01 + 0.5));
}

QImage MoonPhasesCtrl_t::Paint(const QImage& picture, int width, int height, double cosine, bool darkLeft)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const int g = DarkWidth(width, cosine);
    // A new moon is dark across the whole control, corners and all.
    if (g >= width && cosine > 0) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull()) p.drawImage(QRect(0, 0, width, height), picture);
    if (g <= 0 && cosine < 0) return image;
    // The dark part: the half disc on its side, less (or plus) the half ellipse of the
    // terminator, which crosses the middle line g pixels from the dark limb.
    const QRectF disc(0, 0, width, height);
    const double a = std::abs(width / 2.0 - g);
    const QRectF terminator(width / 2.0 - a, 0, 2 * a, height);
    QPainterPath dark;
    dark.moveTo(width / 2.0, 0);
    dark.arcTo(disc, 90, 180);
    dark.arcTo(terminator, 270, g < width / 2.0 ? -180 : 180);
    dark.closeSubpath();
    if (!darkLeft) dark = QTransform(-1, 0, 0, 1, width, 0).map(dark);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(dark, Qt::black);
    return image;
}

void MoonPhasesCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    static const QImage picture = afx::LoadBitmapResource(kBitmapMoon);
    const pal::gui::Rect_t rc = GetClientRect();
    const MoonPhase_t phase = MoonPhaseAt(time_);
    // Waxing: dark on the left in the northern hemisphere.
    const bool darkLeft = phase.waning == (position_.GetLatitude() < 0);
    dc.DrawImage(pal::gui::Point_t{0, 0}, Paint(picture, rc.Width(), rc.Height(), phase.cosine, darkLeft));
}

std::string MoonPhasesCtrl_t::GetPhaseText() const
{
    const std::time_t t = time_.GetSeconds();
    std::tm local{};
    localtime_r(&t, &local);
    const glo::Time_t now;
    const std::time_t n = now.GetSeconds();
    std::tm nowLocal{};
    localtime_r(&n, &nowLocal);
    const auto offsetMinutes = static_cast<std::int32_t>(glo::LocalUtcOffsetAt(nowLocal).GetSeconds() / 60);
    const MoonPhaseCount_t nearest = NearestMoonPhase(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, offsetMinutes);
    // A full moon today reads as one whether it is still to come or has passed.
    if (nearest.days == 0) return glo::LoadString(nearest.event >= 2 ? kStrFullToday : kStrOtherToday);
    if (nearest.days == 1) return glo::LoadString(kStrOneDay + static_cast<std::uint32_t>(nearest.event));
    return glo::StringReplace(glo::LoadString(kStrDays + static_cast<std::uint32_t>(nearest.event)),
                              {std::to_string(nearest.days)}, __FILE__, __LINE__);
}

} // namespace cel
