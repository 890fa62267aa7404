// TDB_SlideShowCtrl.cpp - the picture control of the slide show.
#include "tdb/dlg/TDB_SlideShowCtrl.h"

#include "gdi/GDI_Bitmap.h"
#include "gdi/GDI_Exception.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

#include <QImage>

#include <cstdlib>

namespace tdb {

namespace {

// Templates name the class; the layer gives such controls a surface of their own, which the
// control object takes over when it binds to the item.
void RegisterClassOnce()
{
    // The static pointer lets the first control register the class and later ones return at once.
    // A refused registration is accepted if the class name is already known.
    static const char* registered = nullptr;
    if (registered) return;
    registered = SlideShowCtrl_t::kClassName;
    const bool done = pal::gui::RegisterWindowClass(registered, [](QWidget*) -> QWidget* { return nullptr; });
    glo::Assert(done || pal::gui::IsWindowClassRegistered(registered), __FILE__, __LINE__);
}

} // namespace

SlideShowCtrl_t::SlideShowCtrl_t() { RegisterClassOnce(); }

SlideShowCtrl_t::~SlideShowCtrl_t() { Destroy(); }

void SlideShowCtrl_t::SetPictures(std::vector<std::string> pictures)
{
    // The position goes back to 0 together with the list, since an old index could lie beyond the
    // end of a shorter one.
    pictures_ = std::move(pictures);
    position_ = 0;
}

bool SlideShowCtrl_t::Advance()
{
    // Adding to the position, rather than subtracting from the size, avoids unsigned wrap-around
    // when the list is empty.
    if (position_ + 1 >= pictures_.size()) return false;
    ++position_;
    return true;
}

std::string SlideShowCtrl_t::PathOf(const std::string& entry)
{
    // Searching from the end allows semicolons within the path: "a;b.png;3000" yields "a;b.png"
    // here and 3000 in DisplayTimeOf.
    const std::size_t semicolon = entry.rfind(';');
    return semicolon == std::string::npos ? entry : entry.substr(0, semicolon);
}

std::uint32_t SlideShowCtrl_t::DisplayTimeOf(const std::string& entry)
{
    const std::size_t semicolon = entry.rfind(';');
    if (semicolon == std::string::npos) return kDefaultDisplayTime;
    const std::string time = entry.substr(semicolon + 1);
    // Nine digits at most keep the value within 32 bits, so the conversion cannot overflow.
    // "x.png;500" gives 500, while "x.png;" and "x.png;5s" fall back to the default of 2000.
    if (time.empty() || time.size() > 9 || time.find_first_not_of("0123456789") != std::string::npos) return kDefaultDisplayTime;
    return static_cast<std::uint32_t>(std::strtoul(time.c_str(), nullptr, 10));
}

std::uint32_t SlideShowCtrl_t::GetDisplayTime() const
{
    glo::Assert(position_ < pictures_.size(), __FILE__, __LINE__);
    return DisplayTimeOf(pictures_[position_]);
}

std::string SlideShowCtrl_t::GetPicturePath() const
{
    glo::Assert(position_ < pictures_.size(), __FILE__, __LINE__);
    return PathOf(pictures_[position_]);
}

QImage SlideShowCtrl_t::LoadCurrent()
{
    QImage image(QString::fromStdString(GetPicturePath()));
    // Thrown before info_ is touched, so a failed load leaves the description of the previous
    // picture in place.
    if (image.isNull()) throw gdi::RenderFailed_t(__FILE__, __LINE__);
    info_.width = image.width();
    info_.height = image.height();
    info_.bytesPerRow = static_cast<std::int32_t>(image.bytesPerLine());
    info_.planes = 1;
    info_.bitsPerPixel = image.depth();
    return image;
}

void SlideShowCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    // An empty list has no current picture, and LoadCurrent would assert. Otherwise the file is
    // read anew at every paint, so it must stay readable for as long as the control is shown.
    if (pictures_.empty()) return;
    const gdi::Bitmap_t bitmap(LoadCurrent());
    bitmap.Draw(dc, 0, 0);
}

bool SlideShowCtrl_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    // Without a handler the press is reported as not handled, just like any other mouse action.
    if (mouse.action != pal::gui::MouseAction_t::kLeftDown || !onClick_) return false;
    onClick_();
    return true;
}

} // namespace tdb
