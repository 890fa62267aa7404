#ifndef AFX_WINDOWUTILITIES_H
#define AFX_WINDOWUTILITIES_H
// AFX_WindowUtilities.h - small window classes: the visual-theme test, the wheel-scrolling
// window base, and the dialog that shows a text file.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Dialog.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_Time.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

namespace afx {

// Visual themes of the desktop: the toolkit draws its classic look everywhere here.
class XpTheme_t {
public:
    static bool IsAvailable() noexcept { return false; }
    static bool IsActive() noexcept { return false; }
};

// The base of windows that scroll with the mouse wheel. Shift or Ctrl held: not handled.
class WheelSupportWindow_t : public pal::gui::Window_t {
public:
    virtual std::int32_t GetLineWidth() const { return 0; }
    virtual std::int32_t GetLineHeight() const { return 0; }
    virtual std::int32_t GetPageWidth() const { return 0; }
    virtual std::int32_t GetPageHeight() const { return 0; }
    // True when something scrolled.
    virtual bool ScrollBy(std::int32_t dx, std::int32_t dy, pal::gui::Point_t point) = 0;

    // The lines one notch scrolls (-1: a page), read once per process.
    static std::int32_t GetWheelScrollLines();
    static void SetWheelScrollLinesForTest(std::int32_t lines);
    // The scroll amounts of one wheel message for the window's bars.
    static void ComputeScroll(std::int32_t delta, std::int32_t lines, bool vertical, bool horizontal,
                              std::int32_t lineWidth, std::int32_t lineHeight, std::int32_t pageWidth,
                              std::int32_t pageHeight, std::int32_t& dx, std::int32_t& dy);

protected:
    bool OnMouseWheel(const pal::gui::WheelInput_t& wheel) override;
};

// A dialog (template 4137) with a read-only edit (4113) that shows the lines of a text file
// joined with "\r\n"; a file that cannot be opened shows the file error's message instead.
class TextWindow_t : public pal::gui::Dialog_t {
public:
    TextWindow_t(std::string path, pal::gui::Window_t* parent = nullptr);
    // The text shown for a path.
    static std::string LoadText(const std::string& path);

protected:
    bool OnInitDialog() override;

private:
    std::string path_;
    pal::gui::Edit_t edit_;
};

// The lines of a text as they wrap within the rectangle's width in the font (the way a
// multi-line edit wraps it: at spaces, a word too long for the line broken inside it).
class TextWrapper_t {
public:
    void Wrap(std::vector<std::string>& lines, const pal::gui::Dc_t& dc, const pal::gui::Rect_t& rect,
              const pal::gui::Font_t& font, const std::string& text) const;
};

// The single-instance check: a lock file under the user's runtime folder named after the
// program, and a local socket through which a second copy asks the first to come forward.
class InstanceChecker_t {
public:
    explicit InstanceChecker_t(std::string name);
    ~InstanceChecker_t();
    InstanceChecker_t(const InstanceChecker_t&) = delete;
    InstanceChecker_t& operator=(const InstanceChecker_t&) = delete;

    // True when another copy holds the lock.
    bool IsAnotherInstanceRunning() const noexcept { return other_; }
    // Only when another copy runs: asks it to restore its main window and bring its active
    // popup forward. False when it could not be reached.
    bool ActivateOtherInstance() const;
    // The first copy: what it does when asked (default: the main window comes forward).
    void SetActivationHandler(std::function<void()> handler);

private:
    std::string name_;
    int lock_ = -1;
    bool other_ = false;
    std::unique_ptr<QLocalServer> server_;
    std::shared_ptr<std::function<void()>> handler_;
};

// Selection of an image control: index in the image list (-1 none) and the string id of the
// image's name (0 when not given).
struct ImageIndex_t {
    std::int32_t index = -1;
    std::uint32_t nameId = 0;
};

// A control that shows one image of an image list centred in a sunken field.
class ImageViewer_t : public pal::gui::Window_t {
public:
    virtual void Attach(pal::gui::Window_t& dialog, std::int32_t id, std::shared_ptr<const pal::gui::ImageList_t> images);
    virtual void SetImageList(std::shared_ptr<const pal::gui::ImageList_t> images);
    virtual void SetImage(std::int32_t index) { SetSelection(ImageIndex_t{index, 0}); }
    virtual std::int32_t GetImage() const { return selection_.index; }
    // The client rectangle, less the 2-pixel border.
    virtual pal::gui::Rect_t GetImageRect() const;
    virtual void SetSelection(const ImageIndex_t& selection);
    virtual ImageIndex_t GetSelection() const { return selection_; }
    // Paints the field under the image (button face).
    virtual void Paint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& imageRect);
    // The image size plus 4 each way, without moving.
    virtual void SizeToImage();

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t& dc) override;

private:
    std::shared_ptr<const pal::gui::ImageList_t> images_;
    ImageIndex_t selection_;
    pal::gui::Size_t imageSize_;
};

// A splitter whose bars can neither be dragged nor show the sizing cursor.
class FixedSplitterWnd_t : public pal::gui::Splitter_t {
public:
    bool Create(pal::gui::Window_t& parent, const pal::gui::Rect_t& rect, std::int32_t id, bool rows);
    bool AddPane(pal::gui::Window_t& pane);
};

// A splitter whose bar stays between a minimum and a maximum position along its axis.
class LimitedSplitterWnd_t : public pal::gui::Splitter_t {
public:
    LimitedSplitterWnd_t(std::int32_t minimum, std::int32_t maximum) : minimum_(minimum), maximum_(maximum) {}
    std::int32_t GetMinimum() const noexcept { return minimum_; }
    std::int32_t GetMaximum() const noexcept { return maximum_; }
    // What a drag to position becomes.
    std::int32_t Limit(std::int32_t position) const { return std::max(minimum_, std::min(maximum_, position)); }

protected:
    std::int32_t OnTrackBar(std::int32_t position) override { return Limit(position); }

private:
    std::int32_t minimum_, maximum_;
};

// The user's UTC offset setting, supplied by the celestial and tide views.
class UserUtcOffsetBase_t {
public:
    virtual ~UserUtcOffsetBase_t() = default;
    virtual glo::TimeSpan_t OffsetAt(glo::Time_t time) const = 0;
    virtual glo::TimeSpan_t OffsetAtLocal(const std::tm& local) const = 0;
};

// A date picker and a time picker that show a time in the user's offset from UTC (or in the
// C library's local time).
class DateTimeCtrl_t : public glo::NonCopyable_t {
public:
    explicit DateTimeCtrl_t(const UserUtcOffsetBase_t& offset) : offset_(&offset) {}
    virtual ~DateTimeCtrl_t() = default;

    void Attach(pal::gui::Window_t& dialog, std::int32_t dateId, std::int32_t timeId, bool localTime,
                glo::Time_t earliest, glo::Time_t latest, glo::Time_t initial);
    void SetRange(bool localTime, glo::Time_t earliest, glo::Time_t latest);
    void SetTime(bool localTime, glo::Time_t time);
    // The date of the date picker and the time of the time picker, in the user's offset.
    glo::Time_t GetDateTime() const;
    // The user's time format; " 'UTC'" added when the offset at the time is zero hours.
    void SetTimeFormat(std::optional<glo::Time_t> time);

    pal::gui::DateTimePicker_t& GetDatePicker() noexcept { return date_; }
    pal::gui::DateTimePicker_t& GetTimePicker() noexcept { return time_; }

private:
    pal::gui::SystemTime_t ToFields(bool localTime, glo::Time_t time) const;

    pal::gui::DateTimePicker_t date_;
    pal::gui::DateTimePicker_t time_;
    const UserUtcOffsetBase_t* offset_;
};

} // namespace afx

#endif
