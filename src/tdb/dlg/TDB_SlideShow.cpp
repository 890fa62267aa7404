// TDB_SlideShow.cpp - the slide show of product pictures.
#include "tdb/dlg/TDB_SlideShow.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"

#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>

namespace tdb {

namespace {

bool FileExists(const std::string& path)
{
    // An empty path, a failed stat and anything but a regular file, such as a directory, all count
    // as missing. A symbolic link is judged by its target.
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

pal::DialogTemplate_t SlideShowTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(10514);
}

} // namespace

std::vector<std::string> CollectPictures(const ProductDir_t& products, bool about)
{
    std::vector<std::string> pictures;
    for (const auto& entry : products) {
        const Product_t& product = entry.second;
        // Only the path part is tested, but the whole entry is kept, because the control later
        // reads the display time from it.
        for (const std::string& picture : about ? product.GetAboutPictures() : product.GetStartupPictures())
            if (FileExists(SlideShowCtrl_t::PathOf(picture))) pictures.push_back(picture);
    }
    return pictures;
}

pal::gui::Rect_t CentringArea(std::optional<int> monitor)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (monitor && *monitor >= 0 && *monitor < screens.size()) {
        const QRect r = screens[*monitor]->availableGeometry();
        // The edges are computed from the width and height because QRect::right() and bottom() lie
        // one pixel short of them: a screen 1920 wide starting at 0 gives 1920, not 1919.
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return pal::gui::GetVirtualScreenRect();
}

pal::gui::Rect_t CentredIn(const pal::gui::Rect_t& area, pal::gui::Size_t size)
{
    // A 640 by 480 window in an area from 0, 0 to 1920, 1080 gets left 960 - 320 = 640 and top 540
    // - 240 = 300.
    const std::int32_t left = (area.left + area.right) / 2 - size.cx / 2;
    const std::int32_t top = (area.top + area.bottom) / 2 - size.cy / 2;
    return {left, top, left + size.cx, top + size.cy};
}

SlideShow_t::SlideShow_t(bool about, std::optional<int> monitor) : SlideShow_t(about, monitor, ProductDir_t::Instance()) {}

SlideShow_t::SlideShow_t(bool about, std::optional<int> monitor, const ProductDir_t& products, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(10514, SlideShowTemplate(), parent), about_(about), monitor_(monitor)
{
    // Collected at construction, so HasPictures can be asked before the dialog is run.
    control_.SetPictures(CollectPictures(products, about));
    hasPictures_ = !control_.GetPictures().empty();
}

SlideShow_t::~SlideShow_t()
{
    if (timerId_ != 0 && HasWindow()) KillTimer(timerId_);
}

bool SlideShow_t::OnInitDialog()
{
    // Must come before Layout and StartTimer, since the control asserts that there is a current
    // picture.
    if (!hasPictures_) {
        EndDialog(pal::gui::kIdOk);
        Show(false);
        return false;
    }
    afx::InitControlMember(*this, kControl, control_);
    control_.SetClickHandler([this] { Click(); });
    Layout();
    // With the mouse captured, a click outside the picture also reaches the dialog and can end the
    // about show.
    if (about_) SetCapture();
    StartTimer();
    return false;
}

void SlideShow_t::StartTimer()
{
    // One timer runs at a time, and its interval is the current picture's own time. It must
    // therefore be stopped and timerId_ cleared before the next start.
    glo::Assert(timerId_ == 0, __FILE__, __LINE__);
    SetTimer(kTimerId, control_.GetDisplayTime());
    timerId_ = kTimerId;
}

void SlideShow_t::Layout()
{
    // Loaded here for its dimensions, which set the dialog's size; the returned image is dropped,
    // and painting loads the file again.
    control_.LoadCurrent();
    const PictureInfo_t& info = control_.GetPictureInfo();
    const pal::gui::Size_t size{std::abs(info.width), std::abs(info.height)};
    pal::gui::Rect_t area = CentringArea(monitor_);
    // The about show is centred on the main window if there is one, overriding the monitor choice.
    if (about_)
        if (pal::gui::Application_t* app = pal::gui::Application_t::Instance())
            if (pal::gui::Window_t* main = pal::gui::Window_t::FromId(app->GetMainWindow()); main && main->HasWindow())
                area = main->GetWindowRect();
    SetSize(size);
    MoveWindow(CentredIn(area, size));
    Show(true);
    BringToTop();
    control_.MoveWindow({0, 0, size.cx, size.cy});
    control_.Invalidate();
    control_.UpdateNow();
}

void SlideShow_t::OnTimer(std::uint32_t timerId)
{
    if (timerId == timerId_ && timerId_ != 0) {
        // The timer is stopped before advancing because the next picture may have a different
        // time. After the last picture Advance returns false and control falls through to the end
        // of the dialog.
        KillTimer(timerId_);
        timerId_ = 0;
        if (control_.Advance()) {
            Layout();
            StartTimer();
            return;
        }
    }
    EndDialog(pal::gui::kIdOk);
}

void SlideShow_t::Click()
{
    // Both the control's click handler and the dialog's own OnMouse end up here; in a start-up
    // show the click has no effect.
    if (about_) EndDialog(pal::gui::kIdOk);
}

bool SlideShow_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    if (mouse.action != pal::gui::MouseAction_t::kLeftDown) return false;
    Click();
    return true;
}

} // namespace tdb
