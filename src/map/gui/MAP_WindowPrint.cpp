// MAP_WindowPrint.cpp - the window's picture on a printer page, above the copyright notices,
// with the logos and a black frame; and the page written as a PDF file.

#include "map/gui/MAP_Window.h"

#include "map/gui/MAP_MapPrint.h"

#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace map {

namespace {

// Clears the flag on every way out, exceptions included. It sets false rather than the earlier
// value, so two must not be nested on one flag.
struct PrintingFlag_t {
    bool& flag;
    explicit PrintingFlag_t(bool& f) : flag(f) { flag = true; }
    ~PrintingFlag_t() { flag = false; }
};

} // namespace

void Window_t::Print(pal::gui::Dc_t& printer)
{
    if ((printer.GetDeviceCaps(pal::gui::DeviceCap_t::kRasterCaps) & pal::gui::kRcStretchDib) == 0)
        throw StretchDibNotSupportedException_t(__FILE__, __LINE__);
    // While this is set, RenderMaps doesn't skip an unchanged view and PanOffset gives no shift,
    // so the maps are drawn whole.
    PrintingFlag_t printing(isPrinting_);
    const pal::gui::Size_t printable = GetPrintableSize(printer);
    // The notices come first because their height decides how much room the picture gets.
    const std::int32_t copyrights = DrawPrintCopyrights(printer);
    // Notices taller than the page leave no room for the picture, never a negative one.
    const std::int32_t height = std::max(printable.cy - copyrights, 0);
    const IntRect_t r = GetProjector().GetScreenRect();
    const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Also keeps the divisions for the scale factor below from dividing by zero.
    if (w <= 0 || h <= 0) throw UnknownPrintException_t(__FILE__, __LINE__);
    QImage picture(w, h, QImage::Format_RGB32);
    if (picture.isNull()) throw UnknownPrintException_t(__FILE__, __LINE__);
    {
        pal::gui::Dc_t memory(&picture);
        Draw(memory);
        memory.End();
    }
    // The smaller ratio keeps the proportions. An 800 x 600 view on 2400 x 2800 free pixels gives
    // min(3, 4.67) = 3, so 2400 x 1800. With no height left the factor is 0 and no picture is
    // drawn.
    const double f = std::max(0.0, std::min(double(printable.cx) / w, double(height) / h));
    const std::int32_t dw = static_cast<std::int32_t>(w * f), dh = static_cast<std::int32_t>(f * h);
    if (dw > 0 && dh > 0 && !printer.DrawImage({0, 0, dw, dh}, picture, {0, 0, w, h}))
        throw UnknownPrintException_t(__FILE__, __LINE__);
    DrawPrintLogos(printer, copyrights, f);
    // The null brush leaves the inside of the frame unfilled, so the picture drawn before it stays
    // visible.
    printer.SelectBrush(pal::gui::Brush_t::Null());
    printer.SelectPen({pal::gui::PenStyle_t::kSolid, 1, 0});
    printer.Rectangle({0, 0, dw, dh});
}

namespace {

// The window printed on one page of the device, the page's printable rectangle in its pixels.
bool MapPrintOnePage(Window_t& window, QPaintDevice& device, const QRect& page, int dpi)
{
    // Failures here answer false, but exceptions thrown by Print pass through to the caller.
    if (page.width() <= 0 || page.height() <= 0) return false;
    QImage sheet(page.width(), page.height(), QImage::Format_RGB32);
    if (sheet.isNull()) return false;
    sheet.fill(Qt::white);
    {
        pal::gui::Dc_t dc(&sheet);
        dc.SetResolution(dpi);
        window.Print(dc);
        dc.End();
    }
    QPainter painter;
    // begin fails when the device can't be started, such as a PDF file that can't be opened for
    // writing.
    if (!painter.begin(&device)) return false;
    painter.drawImage(QRect(0, 0, page.width(), page.height()), sheet);
    return painter.end();
}

} // namespace

bool PrintMapToPdf(Window_t& window, const std::string& path, int dpi)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(dpi);
    writer.setCreator("Velmor");
    // The same dpi sizes the page rectangle and the writer, so one sheet pixel is one page pixel.
    return MapPrintOnePage(window, writer, writer.pageLayout().paintRectPixels(dpi), dpi);
}

bool PrintMap(Window_t& window, QPrinter& printer, bool ask)
{
    if (ask) {
        QPrintDialog dialog(&printer, window.GetWidget());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // Cancelling gives the same false as a failed print.
        if (dialog.exec() != QDialog::Accepted) return false;
    } else if (printer.outputFormat() == QPrinter::NativeFormat && QPrinterInfo::defaultPrinter().isNull()) {
        return false;  // nowhere to print
    }
    if (!printer.isValid()) return false;
    // Read after the dialog, which may have changed the printer's settings.
    const int dpi = printer.resolution();
    return MapPrintOnePage(window, printer, printer.pageLayout().paintRectPixels(dpi), dpi);
}

} // namespace map
