// AFX_WindowUtilities.cpp - wheel scrolling and the text window.
#include "afx/AFX_WindowUtilities.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_File.h"
#include "win/WIN_Locale.h"
#include "win/WIN_TimeSettings.h"

#include "pal/gui/PAL_Application.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextLayout>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace afx {

namespace {
std::atomic<std::int32_t> g_lines{0};  // 0: not read yet

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0) return -1;
    // The product is formed in 64 bits so that it cannot overflow. Half the divisor is added with
    // the product's sign: -60 * 3 = -180 becomes (-180 - 60) / 120 = -2.
    const long long p = static_cast<long long>(a) * b;
    const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;  // rounded half away from zero
    return static_cast<std::int32_t>(q);
}
} // namespace

std::int32_t WheelSupportWindow_t::GetWheelScrollLines()
{
    std::int32_t lines = g_lines.load();
    if (lines == 0) {
        // The first answer is kept for the process, including the 3 used while no application
        // object exists, so a later change of the system setting is not seen.
        lines = QApplication::instance() ? QApplication::wheelScrollLines() : 3;
        // Zero marks the value as not yet read, so it cannot be cached as a real setting.
        if (lines == 0) lines = 3;
        g_lines.store(lines);
    }
    return lines;
}

// Storing 0 makes the next GetWheelScrollLines read the setting again.
void WheelSupportWindow_t::SetWheelScrollLinesForTest(std::int32_t lines) { g_lines.store(lines); }

// Fills one axis at most: vertical wins when the window has both, and horizontal is used only
// without it. The other distance stays 0.
void WheelSupportWindow_t::ComputeScroll(std::int32_t delta, std::int32_t lines, bool vertical, bool horizontal,
                                         std::int32_t lineWidth, std::int32_t lineHeight, std::int32_t pageWidth,
                                         std::int32_t pageHeight, std::int32_t& dx, std::int32_t& dy)
{
    dx = dy = 0;
    if (!vertical && !horizontal) return;
    // The sign is turned because a positive delta moves towards the start. A delta of 120 with 3
    // lines gives -3, and with a line height of 16 dy becomes -48.
    const std::int32_t amount = MulDiv(-delta, lines, 120);
    if (vertical) {
        // With -1 lines the distance is one page per call, and only the sign of delta counts, not
        // its size.
        if (lines == -1) {
            dy = delta >= 1 ? -pageHeight : pageHeight;
        } else {
            dy = lineHeight * amount;
            if (dy > pageHeight) dy = pageHeight;
        }
    } else {
        if (lines == -1) {
            dx = delta > 0 ? -pageWidth : pageWidth;
        } else {
            dx = lineWidth * amount;
            if (dx > pageWidth) dx = pageWidth;
        }
    }
}

bool WheelSupportWindow_t::OnMouseWheel(const pal::gui::WheelInput_t& wheel)
{
    // A wheel turn with Shift or Control held is left unhandled, so the caller can give it another
    // meaning.
    if (wheel.flags & (pal::gui::kMkShift | pal::gui::kMkControl)) return false;
    using pal::gui::ScrollBar_t;
    // A window counts as scrollable by its style bit or by a scroll bar of its own; either is
    // enough.
    const bool vertical = (GetStyle() & pal::gui::kWsVScroll) || HasScrollBar(ScrollBar_t::kVertical);
    const bool horizontal = (GetStyle() & pal::gui::kWsHScroll) || HasScrollBar(ScrollBar_t::kHorizontal);
    if (!vertical && !horizontal) return false;
    std::int32_t dx = 0, dy = 0;
    ComputeScroll(wheel.delta, GetWheelScrollLines(), vertical, horizontal, GetLineWidth(), GetLineHeight(),
                  GetPageWidth(), GetPageHeight(), dx, dy);
    // A disabled bar moves nothing on its axis.
    if (!IsEnabled() || (HasScrollBar(ScrollBar_t::kVertical) && !IsScrollBarEnabled(ScrollBar_t::kVertical))) dy = 0;
    // Only a bar that exists and is disabled blocks its axis. A window scrollable by style alone
    // keeps its movement.
    if (!IsEnabled() || (HasScrollBar(ScrollBar_t::kHorizontal) && !IsScrollBarEnabled(ScrollBar_t::kHorizontal))) dx = 0;
    // The repaint follows only if ScrollBy reports a move, but the wheel turn counts as handled
    // either way, for instance at the end of the range.
    if (ScrollBy(dx, dy, wheel.point)) UpdateNow();
    return true;
}

// --- the text window

TextWindow_t::TextWindow_t(std::string path, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(4137, (InstallToolkit(), pal::gui::LoadDialogTemplate(4137)), parent), path_(std::move(path))
{
}

// Returns the file's content, or the error's message in its place when the file cannot be opened,
// so the window shows the reason where the text would stand.
std::string TextWindow_t::LoadText(const std::string& path)
{
    try {
        win::File_t file(path, win::kGenericRead, win::kOpenExisting, win::kFileAttributeNormal,
                         win::kFileShareRead | win::kFileShareWrite);
    } catch (const win::FileError_t& e) {
        return e.what();
    } catch (const glo::FileError_t& e) {
        return e.what();
    }
    std::ifstream in(path, std::ios::binary);
    // The file could be opened a moment ago, so failing now is treated as an internal error and
    // not as text to show.
    glo::Assert(static_cast<bool>(in), __FILE__, __LINE__);
    // Each line gets a CR LF end, and a last line without a line break gains one: "a\nb" becomes
    // "a\r\nb\r\n".
    std::string text, line;
    while (std::getline(in, line, '\n')) text += line + "\r\n";
    return text;
}

bool TextWindow_t::OnInitDialog()
{
    pal::gui::Dialog_t::OnInitDialog();
    // The edit control must be bound to its member before any text can be set.
    InitControlMember(*this, 4113, edit_);
    edit_.SetText(LoadText(path_));
    return true;
}

// --- the text wrapper

void TextWrapper_t::Wrap(std::vector<std::string>& lines, const pal::gui::Dc_t&, const pal::gui::Rect_t& rect,
                         const pal::gui::Font_t& font, const std::string& text) const
{
    const QString all = QString::fromStdString(text);
    // The absolute value accepts a rectangle with swapped edges, and the minimum of 1 gives the
    // layout a usable width for an empty one.
    const int width = std::max(1, std::abs(rect.Width()));
    // Paragraphs end at line breaks; each wraps on its own.
    const QStringList paragraphs = QString(all).replace("\r\n", "\n").split('\n');
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            // Blank lines are kept as empty entries: "a\n\nb" yields three lines, and an empty
            // text yields one.
            lines.emplace_back();
            continue;
        }
        QTextLayout layout(paragraph, font.GetQFont());
        QTextOption option;
        // Breaks fall between words where possible, and inside a word only when it is wider than
        // the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine returns an invalid line once the paragraph is used up. Each line needs its
        // width before the next is created, because the width decides where the next one starts.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()).toStdString());
        }
        layout.endLayout();
    }
}

// --- the single-instance check

namespace {

std::string RuntimeFolder()
{
    // Only an absolute path is accepted; an unset or relative value falls back to the temporary
    // folder. Both copies must arrive at the same folder to meet at the same lock file.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/') return run;
    return QDir::tempPath().toStdString();
}

// The user id keeps the servers of different users apart. The listening copy and the one that
// calls it both build the name here, so they always agree.
QString ServerName(const std::string& name)
{
    return QString::fromStdString("velmor-" + name + "-" + std::to_string(::getuid()));
}

// The name becomes part of a file path and a server name, so separators and dots are refused:
// "../x" fails. The cast is needed because isalnum is undefined for negative char values.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

} // namespace

InstanceChecker_t::InstanceChecker_t(std::string name) : name_(std::move(name)), handler_(std::make_shared<std::function<void()>>())
{
    glo::Assert(IsPlainName(name_), __FILE__, __LINE__);
    const std::string path = RuntimeFolder() + "/velmor-" + name_ + ".lock";
    // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
    // the lock after this process has gone. O_NOFOLLOW makes the open fail if the path ends in a
    // symbolic link.
    lock_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) return;  // no lock file: behave as the only copy
    // The lock belongs to the open descriptor, not to the file's existence. The kernel drops it
    // when the process ends, even by a crash, so a lock file left behind blocks nobody.
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK proves that another copy holds the lock; any other failure is treated
        // as being alone.
        other_ = errno == EWOULDBLOCK;
        return;
    }
    // Without an application object the lock still marks this copy as running, but no server is
    // set up to receive activation requests.
    if (!QCoreApplication::instance()) return;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A crash can leave the old socket behind, and listening would then fail. Removing it is right
    // only because the lock is already held, so no other copy is serving that name.
    QLocalServer::removeServer(ServerName(name_));
    if (!server_->listen(ServerName(name_))) {
        // Not fatal: later copies still detect this one by the lock, but their
        // ActivateOtherInstance finds no server and returns false.
        server_.reset();
        return;
    }
    // The connections see the shared function object through a weak pointer, so a handler set
    // after construction is found and the lambdas do not prolong its life.
    std::weak_ptr<std::function<void()>> handler = handler_;
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, handler] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied.
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handler] {
                // Only the one request a second copy sends is understood; anything else is ignored.
                if (socket->readAll() == "activate\n") {
                    if (auto h = handler.lock(); h && *h) {
                        (*h)();
                    } else if (pal::gui::Application_t* app = pal::gui::Application_t::Instance()) {
                        if (pal::gui::Window_t* main = pal::gui::Window_t::FromId(app->GetMainWindow()); main && main->GetWidget()) {
                            QWidget* w = main->GetWidget();
                            if (w->isMinimized()) w->showNormal();
                            // An open modal dialog blocks input to the main window, so the dialog
                            // is brought forward in its place.
                            QWidget* popup = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : w;
                            popup->raise();
                            popup->activateWindow();
                        }
                    }
                }
                // A connection carries one request and is closed after it, whether or not it was
                // understood.
                socket->disconnectFromServer();
            });
            // The socket is still inside its own signal here, so its deletion is left to the event
            // loop.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

InstanceChecker_t::~InstanceChecker_t()
{
    // The server goes before the lock. In the other order a new copy could take the lock and start
    // listening under the same name while this one is still closing its server.
    server_.reset();
    if (lock_ >= 0) ::close(lock_);
}

// Replaces the function inside the shared object, so connections already set up use the new one.
// An empty function brings back the default of raising the main window.
void InstanceChecker_t::SetActivationHandler(std::function<void()> handler) { *handler_ = std::move(handler); }

// Blocks for up to a second to connect and another to write. True means the request was sent, not
// that the other window has come forward.
bool InstanceChecker_t::ActivateOtherInstance() const
{
    if (!other_) return false;
    QLocalSocket socket;
    socket.connectToServer(ServerName(name_));
    if (!socket.waitForConnected(1000)) return false;
    socket.write("activate\n");
    const bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return written;
}

// --- the image viewer

void ImageViewer_t::Attach(pal::gui::Window_t& dialog, std::int32_t id, std::shared_ptr<const pal::gui::ImageList_t> images)
{
    // The control is bound first, because SizeToImage, called through SetImageList, does nothing
    // without a window.
    InitControlMember(dialog, id, *this);
    SetImageList(std::move(images));
}

void ImageViewer_t::SetImageList(std::shared_ptr<const pal::gui::ImageList_t> images)
{
    images_ = std::move(images);
    imageSize_ = {};
    if (images_ && images_->GetCount() > 0) {
        // The first image sets the size for the whole list, so the control does not change size
        // with the selection. A null or empty list leaves a size of 0 x 0.
        const QImage& first = images_->Get(0);
        imageSize_ = {first.width(), first.height()};
    }
    SizeToImage();
}

pal::gui::Rect_t ImageViewer_t::GetImageRect() const
{
    const pal::gui::Rect_t c = GetClientRect();
    // Without a theme OnPaint draws two nested one-pixel frames, so the image area gives up two
    // pixels on each side.
    return XpTheme_t::IsActive() ? c : c.Inflate(-2, -2);
}

void ImageViewer_t::SetSelection(const ImageIndex_t& selection)
{
    selection_ = selection;
    Invalidate(true);
}

void ImageViewer_t::Paint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& imageRect)
{
    dc.FillSolidRect(imageRect, pal::gui::GetSysColor(pal::gui::SysColor_t::kBtnFace));
}

void ImageViewer_t::SizeToImage()
{
    // The 4 is two border pixels on each side: a 32 x 32 image asks for 36 x 36, which leaves 32 x
    // 32 inside the frames.
    if (HasWindow()) SetSize({imageSize_.cx + 4, imageSize_.cy + 4});
}

bool ImageViewer_t::OnEraseBackground(pal::gui::Dc_t& dc)
{
    if (selection_.index >= 0) return true;  // the paint covers everything
    return pal::gui::Window_t::OnEraseBackground(dc);
}

void ImageViewer_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    // Double-buffered: the whole picture in a memory context, then one copy.
    const pal::gui::Rect_t client = GetClientRect();
    // The bitmap is at least 1 x 1, so a collapsed control still has a valid buffer.
    pal::gui::Bitmap_t buffer(std::max(1, client.Width()), std::max(1, client.Height()));
    pal::gui::Dc_t memory;
    memory.SelectBitmap(&buffer);
    memory.SetBkMode(pal::gui::BkMode_t::kTransparent);
    using pal::gui::SysColor_t;
    if (!XpTheme_t::IsActive()) {
        memory.Draw3dRect(client, pal::gui::GetSysColor(SysColor_t::kBtnShadow), pal::gui::GetSysColor(SysColor_t::kBtnHighlight));
        memory.Draw3dRect(client.Inflate(-1, -1), pal::gui::GetSysColor(SysColor_t::k3dDkShadow), pal::gui::GetSysColor(SysColor_t::k3dLight));
    }
    const pal::gui::Rect_t r = GetImageRect();
    // Runs before the image is drawn, as its fill would cover it.
    Paint(memory, r);
    if (selection_.index >= 0 && images_) {
        const QImage& image = images_->Get(selection_.index);
        // Centred when it fits: a 16 wide image in an area starting at 2 and 32 wide lands at 2 +
        // (32 - 16) / 2 = 10. A wider one starts at 0.
        const int x = image.width() <= r.Width() ? r.left + (r.Width() - image.width()) / 2 - client.left : 0;
        const int y = image.height() <= r.Height() ? r.top + (r.Height() - image.height()) / 2 - client.top : 0;
        // An image as large as the field sits inside the border too (not over it at 0, 0).
        images_->Draw(memory, selection_.index, {x, y});
    }
    // Painting on the buffer is finished before the buffer serves as the source of the copy.
    memory.End();
    dc.BitBlt({0, 0}, {client.Width(), client.Height()}, memory, {0, 0});
}

// --- splitters

bool FixedSplitterWnd_t::Create(pal::gui::Window_t& parent, const pal::gui::Rect_t& rect, std::int32_t id, bool rows)
{
    if (!pal::gui::Splitter_t::Create(parent, rect, id, rows)) return false;
    SetBarMovable(false);
    return true;
}

bool FixedSplitterWnd_t::AddPane(pal::gui::Window_t& pane)
{
    const bool added = pal::gui::Splitter_t::AddPane(pane);
    // The lock is set again after each pane, whether or not it was added, so that the bars stay
    // fixed as the splitter grows.
    SetBarMovable(false);
    return added;
}

// --- the date-and-time pair

pal::gui::SystemTime_t DateTimeCtrl_t::ToFields(bool localTime, glo::Time_t time) const
{
    std::tm tm{};
    if (localTime) {
        // Local time follows the system's time zone rules; the other branch uses the offset that
        // offset_ gives for this very moment.
        const std::time_t t = time.GetSeconds();
        localtime_r(&t, &tm);
    } else {
        tm = time.GetUtcTm(offset_->OffsetAt(time).GetSeconds());
    }
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    // Milliseconds are set to 0.
    return pal::gui::SystemTime_t{static_cast<std::uint16_t>(tm.tm_year + 1900), static_cast<std::uint16_t>(tm.tm_mon + 1),
                                  static_cast<std::uint16_t>(tm.tm_wday), static_cast<std::uint16_t>(tm.tm_mday),
                                  static_cast<std::uint16_t>(tm.tm_hour), static_cast<std::uint16_t>(tm.tm_min),
                                  static_cast<std::uint16_t>(tm.tm_sec), 0};
}

void DateTimeCtrl_t::Attach(pal::gui::Window_t& dialog, std::int32_t dateId, std::int32_t timeId, bool localTime,
                            glo::Time_t earliest, glo::Time_t latest, glo::Time_t initial)
{
    InitControlMember(dialog, dateId, date_);
    InitControlMember(dialog, timeId, time_);
    // The date in the same picture as the lists of times show it.
    date_.SetFormat(win::DatePickerPicture(win::UserShortDatePicture()));
    // The limits come before the value, so the initial time is set with the range already in
    // force.
    SetRange(localTime, earliest, latest);
    SetTimeFormat(initial);
    SetTime(localTime, initial);
}

void DateTimeCtrl_t::SetRange(bool localTime, glo::Time_t earliest, glo::Time_t latest)
{
    const pal::gui::SystemTime_t a = ToFields(localTime, earliest), b = ToFields(localTime, latest);
    // Both controls get the same full limits, date and time together, and a refused range is an
    // assertion.
    glo::Assert(date_.SetRange(a, b), __FILE__, __LINE__);
    glo::Assert(time_.SetRange(a, b), __FILE__, __LINE__);
}

void DateTimeCtrl_t::SetTime(bool localTime, glo::Time_t time)
{
    const pal::gui::SystemTime_t t = ToFields(localTime, time);
    glo::Assert(date_.SetTime(t), __FILE__, __LINE__);
    glo::Assert(time_.SetTime(t), __FILE__, __LINE__);
}

glo::Time_t DateTimeCtrl_t::GetDateTime() const
{
    pal::gui::SystemTime_t d, t;
    // Both controls must hold a value; an empty one is an assertion, not a default time.
    glo::Assert(date_.GetTime(d), __FILE__, __LINE__);
    glo::Assert(time_.GetTime(t), __FILE__, __LINE__);
    std::tm local{};
    local.tm_year = d.year - 1900;
    local.tm_mon = d.month - 1;
    local.tm_mday = d.day;
    local.tm_wday = d.dayOfWeek;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // Leaves open whether daylight saving time applies, as the controls do not say.
    local.tm_isdst = -1;
    // The offset is looked up for the combined date and time, because on a day when the clocks
    // change neither part alone decides it.
    const glo::TimeSpan_t offset = offset_->OffsetAtLocal(local);
    return glo::Time_t::FromFields(d.year, d.month, d.day, t.hour, t.minute, t.second, offset);
}

void DateTimeCtrl_t::SetTimeFormat(std::optional<glo::Time_t> time)
{
    std::string format = win::GetUserTimeFormat().format;
    // The offset is cut to whole hours: 3600 seconds gives 1 and no suffix, 0 gives the suffix.
    // The quotes make the letters literal text in the picture. Without a time the suffix is left
    // out.
    if (time && static_cast<long long>(offset_->OffsetAt(*time).GetSeconds() / 3600.0) == 0) format += " 'UTC'";
    time_.SetFormat(format);
}

} // namespace afx
