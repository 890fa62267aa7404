// APP_CompassCtrl.cpp - the compass rose.

#include "app/link/dlg/APP_CompassCtrl.h"

#include "geo/GEO_CardinalDirections.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double kCompassDegree = 3.14159265358979323846 / 180.0;

// The one set of colours and pens that all compasses draw with; SetColorScheme fills it and
// OnPaint reads it.
struct CompassTools_t {
    CompassCtrl_t::Colors_t colors{};
    pal::gui::Pen_t thin, heavy, north, lubber, arrow;
};

CompassTools_t& CompassTools()
{
    static CompassTools_t tools;
    return tools;
}

// The flag is set before the attempt, so the registration is tried once per run. The check also
// accepts a class that was already registered under this name.
void RegisterCompassClassOnce()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    const bool done = pal::gui::RegisterWindowClass(CompassCtrl_t::kClassName, [](QWidget*) -> QWidget* { return nullptr; });
    glo::Assert(done || pal::gui::IsWindowClassRegistered(CompassCtrl_t::kClassName), __FILE__, __LINE__);
}

// Halves round away from zero (2.5 to 3, -2.5 to -3), which keeps offsets on opposite sides of the
// centre symmetric.
std::int32_t CompassRound(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Screen angles in 0 to 359, so that a turn by a whole circle draws exactly the unturned rose.
int CompassAngle(int degrees) { return ((degrees % 360) + 360) % 360; }

} // namespace

CompassCtrl_t::CompassCtrl_t()
{
    RegisterCompassClassOnce();
    // Fills the shared pens and colours, so they are set before a first paint.
    SetColorScheme(0);
}

// Destroys the window while this class's overrides still exist; in the base destructor virtual
// calls would no longer reach them.
CompassCtrl_t::~CompassCtrl_t() { Destroy(); }

const CompassCtrl_t::Colors_t& CompassCtrl_t::GetColors() noexcept { return CompassTools().colors; }

void CompassCtrl_t::SetColorScheme(int scheme)
{
    CompassTools_t& tools = CompassTools();
    const bool day = scheme == 0;
    // In the order foreground, background, north, lubber. Only the first two depend on the scheme.
    tools.colors = {day ? 0x000000u : 0xB0FFFFu, day ? 0xFFFFFFu : 0x000000u, 0x0000FFu, 0x00FF00u};
    using pal::gui::PenStyle_t;
    tools.thin = {PenStyle_t::kSolid, 1, tools.colors.foreground};
    tools.heavy = {PenStyle_t::kSolid, 3, tools.colors.foreground};
    tools.north = {PenStyle_t::kSolid, 3, tools.colors.north};
    tools.lubber = {PenStyle_t::kSolid, 1, tools.colors.lubber};
    tools.arrow = {PenStyle_t::kSolid, 4, tools.colors.foreground};
    // Repaints this compass alone; others pick up the new pens at their next paint.
    Redraw();
}

// Without a window the new values are just kept for the first paint. With one, the paint happens
// before this returns, so callers must have stored the new state already.
void CompassCtrl_t::Redraw()
{
    if (!HasWindow()) return;
    Invalidate(false);
    UpdateNow();
}

void CompassCtrl_t::SetHeading(const glo::Optional_t<double>& heading)
{
    if (heading == heading_) return;
    heading_ = heading;
    Redraw();
}

void CompassCtrl_t::SetBearing(const glo::Optional_t<double>& bearing)
{
    if (bearing == bearing_) return;
    bearing_ = bearing;
    Redraw();
}

const std::array<std::string, 12>& CompassCtrl_t::Labels()
{
    // Built at the first call and then kept. The array index is the angle divided by 30, while the
    // direction index counts in steps of 45 degrees: entry 3 is 90 degrees, hence name(2).
    static const std::array<std::string, 12> labels = [] {
        const auto name = [](std::int32_t index) { return geo::CardinalDirection_t(index).GetName(); };
        return std::array<std::string, 12>{name(0), "3", "6", name(2), "12", "15", name(4), "21", "24", name(6), "30", "33"};
    }();
    return labels;
}

// The rose turns against the heading: at heading 90 the result is -90, which puts north at the
// left and east at the top.
int CompassCtrl_t::Rotation(const glo::Optional_t<double>& heading)
{
    return heading.IsSet() ? static_cast<int>(std::lround(-heading.Get())) : 0;
}

// Screen y grows downwards, so the cosine part is negated: rho 10 gives (x, y - 10) at theta 0 and
// (x + 10, y) at theta 90. A negative rho gives the opposite point, which the arrow's tail relies
// on.
pal::gui::Point_t CompassCtrl_t::RadialPoint(pal::gui::Point_t centre, double rho, double theta)
{
    const double t = theta * kCompassDegree;
    return {centre.x + CompassRound(rho * std::sin(t)), centre.y + CompassRound(-rho * std::cos(t))};
}

void CompassCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    const CompassTools_t& tools = CompassTools();
    const pal::gui::Rect_t client = GetClientRect();
    const pal::gui::Point_t c{client.left + client.Width() / 2, client.top + client.Height() / 2};
    const std::int32_t r = std::min(client.Width(), client.Height()) / 2;
    const bool known = heading_.IsSet();

    // The previous pen and brush are kept and selected again at the end, so that the context goes
    // back as it came.
    const pal::gui::Pen_t oldPen = dc.SelectPen(tools.thin);
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(tools.colors.background));
    dc.Ellipse({c.x - r, c.y - r, c.x + r, c.y + r});
    dc.Ellipse({c.x - 4, c.y - 4, c.x + 4, c.y + 4});

    const auto radial = [&](double rho1, double rho2, double theta) {
        dc.MoveTo(RadialPoint(c, rho1, theta));
        dc.LineTo(RadialPoint(c, rho2, theta));
    };
    const int a = Rotation(heading_);
    // Without a heading the rose is unturned and all 36 marks are thin, so no direction stands
    // out. With heading 30, a is -30 and the north mark lands at screen angle 330.
    for (int k = 0; k < 360; k += 10) {
        if (known && k % 90 == 0) {
            dc.SelectPen(k == 0 ? tools.north : tools.heavy);
            radial(r - 12, r - 2, CompassAngle(a + k));
        } else {
            dc.SelectPen(tools.thin);
            radial(r - 11, r - 1, CompassAngle(a + k));
        }
    }

    if (known) {
        const std::uint32_t oldAlign = dc.SetTextAlign(pal::gui::kTaLeft | pal::gui::kTaTop);
        const pal::gui::Color_t oldColor = dc.SetTextColor(tools.colors.foreground);
        const pal::gui::BkMode_t oldMode = dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
        const pal::gui::Font_t oldFont = dc.GetFont();
        for (int k = 0; k < 360; k += 30) {
            const double theta = CompassAngle(a + k);
            // The font is rebuilt for each label because the text's slant is part of the font.
            pal::gui::LogFont_t logFont = pal::gui::Font_t::Default().GetLogFont();
            logFont.height = 14;
            logFont.width = 0;
            // Escapement counts tenths of a degree counterclockwise while theta runs clockwise,
            // hence the factor -10: theta 90 gives -900.
            logFont.escapement = logFont.orientation = CompassRound(-10 * theta);
            dc.SelectFont(pal::gui::Font_t(logFont));
            const std::string& label = Labels()[static_cast<std::size_t>(k / 30)];
            const pal::gui::Size_t extent = dc.GetTextExtent(label);
            // (dx, dy) is the top left corner of an upright label centred above the middle at
            // radius r - 20; the TextOut call turns that corner by theta. With r 100, a 10 by 14
            // label and theta 90, (-5, -87) becomes (87, -5). This needs the left and top
            // alignment set above.
            const double dx = -extent.cx / 2;
            const double dy = -(r - 20) - extent.cy / 2;
            const double t = theta * kCompassDegree;
            dc.TextOut({c.x + CompassRound(dx * std::cos(t) - dy * std::sin(t)), c.y + CompassRound(dx * std::sin(t) + dy * std::cos(t))},
                       label);
        }
        dc.SelectFont(oldFont);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColor);
        dc.SetTextAlign(oldAlign);

        dc.SelectPen(tools.lubber);
        // Drawn at screen angle 0 and not turned with the rose: the mark under it is the heading.
        radial(r - 25, r, 0);

        if (bearing_.IsSet()) {
            // The arrow is relative to the heading, so it needs both values. The difference needs
            // no wrapping, since sine and cosine repeat: bearing 80 at heading 350 gives -270,
            // which points right just as 90 does.
            const double beta = bearing_.Get() - heading_.Get();
            dc.SelectPen(tools.arrow);
            radial(-30, 30, beta);
            const double s = std::sin(beta * kCompassDegree);
            const double co = std::cos(beta * kCompassDegree);
            const pal::gui::Point_t tip{c.x + CompassRound(35 * s), c.y - CompassRound(35 * co)};
            // The arrow head reaches 35 pixels from the centre, with its base 14 behind the tip
            // and corners 6 to each side. For beta 0 the tip is at c.y - 35, the base at c.y - 21
            // and the corners at c.x + 6 and c.x - 6.
            const pal::gui::Point_t base{tip.x - 2 * CompassRound(7 * s), tip.y + 2 * CompassRound(7 * co)};
            const pal::gui::Point_t half{CompassRound(6 * co), CompassRound(6 * s)};
            dc.SelectPen(tools.thin);
            dc.SelectBrush(pal::gui::Brush_t::Solid(tools.colors.foreground));
            dc.Polygon({tip, {base.x + half.x, base.y + half.y}, {base.x - half.x, base.y - half.y}});
        }
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

} // namespace app
