// AFX_WindowUtilities.cpp - wheel scrolling and the text window.
#include "afx/AFX_WindowUtilities.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_File.h"

#include <QApplication>

#include <atomic>
#include <fstream>

namespace afx {

namespace {
std::atomic<std::int32_t> g_lines{0};  // 0: not read yet

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;  // rounded half away from zero
    return static_cast<std::int32_t>(q);
}
} // namespace

std::int32_t WheelSupportWindow_t::GetWheelScrollLines()
{
    std::int32_t lines = g_lines.load();
    if (lines == 0) {
        lines = QApplication::instance() ? QApplication::wheelScrollLines() : 3;
        if (lines == 0) lines = 3;
        g_lines.store(lines);
    }
    return lines;
}

void WheelSupportWindow_t::SetWheelScrollLinesForTest(std::int32_t lines) { g_lines.store(lines); }

void WheelSupportWindow_t::ComputeScroll(std::int32_t delta, std::int32_t lines, bool vertical, bool horizontal,
                                         std::int32_t lineWidth, std::int32_t lineHeight, std::int32_t pageWidth,
                                         std::int32_t pageHeight, std::int32_t& dx, std::int32_t& dy)
{
    dx = dy = 0;
    if (!vertical && !horizontal) return;
    const std::int32_t amount = MulDiv(-delta, lines, 120);
    if (vertical) {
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
    if (wheel.flags & (pal::gui::kMkShift | pal::gui::kMkControl)) return false;
    const bool vertical = GetStyle() & pal::gui::kWsVScroll;
    const bool horizontal = GetStyle() & pal::gui::kWsHScroll;
    if (!vertical && !horizontal) return false;
    std::int32_t dx = 0, dy = 0;
    ComputeScroll(wheel.delta, GetWheelScrollLines(), vertical, horizontal, GetLineWidth(), GetLineHeight(),
                  GetPageWidth(), GetPageHeight(), dx, dy);
    if (!IsEnabled()) dx = dy = 0;
    if (ScrollBy(dx, dy, wheel.point)) UpdateNow();
    return true;
}

// --- the text window

TextWindow_t::TextWindow_t(std::string path, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(4137, (InstallToolkit(), pal::gui::LoadDialogTemplate(4137)), parent), path_(std::move(path))
{
}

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
    glo::Assert(static_cast<bool>(in), __FILE__, __LINE__);
    std::string text, line;
    while (std::getline(in, line, '\n')) text += line + "\r\n";
    return text;
}

bool TextWindow_t::OnInitDialog()
{
    pal::gui::Dialog_t::OnInitDialog();
    InitControlMember(*this, 4113, edit_);
    edit_.SetText(LoadText(path_));
    return true;
}

} // namespace afx
