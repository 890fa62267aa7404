// APP_Dialogs.cpp - the dialogs in the toolkit's widgets, their texts from the resource file.

#include "APP_Dialogs.h"

#include "afx/AFX_Resources.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Application.h"
#include "app/shell/APP_Text.h"
#include "tdb/dlg/TDB_ProductInfoDialog.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_FileMetaData.h"
#include "win/WIN_Folders.h"

#include <QDialogButtonBox>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <cstdio>

namespace app {

namespace {

QString DialogText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return QString::fromStdString(Text(id, args));
}

// A refusal of the data exchange: a message box, or standard error where messages are quiet.
void DialogRefuse(QWidget* parent, const QString& title, const QString& text)
{
    // A message box blocks until somebody dismisses it, so a quiet run gets only the text, without
    // the title, and goes on at once.
    if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox::warning(parent, title, text);
}

} // namespace

CautionDialog_t::CautionDialog_t(QWidget* parent) : QDialog(parent)
{
    setObjectName("CautionDialog");
    setWindowTitle(DialogText(9367));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(DialogText(9367), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(24);
    title->setFont(bold);
    title->setStyleSheet("color: #0000C0");
    layout->addWidget(title);
    auto* text = new QLabel(DialogText(9370), this);
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The flag is set before accept(), because accept() ends exec() and Show() then reads the flag
    // to decide whether to run the dialog again.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        answered_ = true;
        accept();
    });
    layout->addWidget(buttons);
    setModal(true);
}

// Returning does not mean the caution was answered: a new handler failure or an ending program
// also stops the loop and leaves answered_ false, which Answered() then tells the caller. A dialog
// already answered is not run again.
void CautionDialog_t::Show(const std::function<bool()>& ending)
{
    // The count is taken once before the loop, so failures from earlier in the run do not end the
    // dialog; only one that happens while it is up does.
    const int failures = pal::gui::HandlerFailureCount();
    while (!answered_) {
        exec();
        pal::gui::LoopReturned();
        // ending may be an empty function; it is tested before the call, since calling an empty
        // std::function throws.
        if (answered_ || pal::gui::HandlerFailureCount() != failures || (ending && ending())) return;
        std::fprintf(stderr, "Tarvik: the caution was closed before it was answered: shown again\n");
    }
}

void CautionDialog_t::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Over the main window and the one that takes the keys.
    raise();
    activateWindow();
}

void CautionDialog_t::closeEvent(QCloseEvent* event)
{
    // Spontaneous events come from the window system; a close() made by the program is not
    // spontaneous, leaves the flag alone, and so makes Show() bring the dialog back. The flag must
    // be set before the base handler ends the dialog.
    if (event->spontaneous()) answered_ = true;  // the window's close button or the manager's
    QDialog::closeEvent(event);
}

void CautionDialog_t::keyPressEvent(QKeyEvent* event)
{
    // The base class turns Escape into reject(), which never emits accepted, so the OK button's
    // handler does not run and the answer has to be recorded here.
    if (event->key() == Qt::Key_Escape) answered_ = true;
    QDialog::keyPressEvent(event);
}

HomeQueryDialog_t::HomeQueryDialog_t(QWidget* parent) : QDialog(parent)
{
    setObjectName("HomeQueryDialog");
    setWindowTitle(DialogText(535));
    auto* layout = new QVBoxLayout(this);
    // The command's name, the home waypoint's name and the set-home command's name in the text.
    auto plain = [](std::string t) {  // a command's name without its mnemonic mark
        t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
        return t;
    };
    auto* text = new QLabel(DialogText(528, {plain(Text(535)), plain(Text(529)), plain(Text(533))}), this);
    text->setObjectName("HomeQueryText");
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the caption changes; the button keeps its accept role, so the accepted connection below
    // still works.
    buttons->button(QDialogButtonBox::Ok)->setText(DialogText(534));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

AboutBox_t::AboutBox_t(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    // Takes everything after the first line break, so "a\nb" gives "b"; a string without a line
    // break gives an empty title.
    setWindowTitle(QString::fromStdString(Text(57664)).section('\n', 1));
    QImage picture = afx::LoadBitmapResource(111);
    // Without the bitmap a plain dark picture stands in, so that the white text below stays
    // readable.
    if (picture.isNull()) {
        picture = QImage(420, 240, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 110));
    }
    // Widens a narrow picture to 420 pixels in proportion and leaves a wider one as it is: 300 x
    // 150 becomes 420 x 210. The text rectangles below are computed from the resulting size.
    QPixmap pixmap = QPixmap::fromImage(picture.scaledToWidth(std::max(420, picture.width())));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);
    painter.setFont(big);
    painter.drawText(QRect(16, 12, pixmap.width() - 32, 40), Qt::AlignLeft, "Tarvik");
    painter.setFont(font());
    // Stays in place when the version cannot be read, so the box still opens.
    std::string version = "1.0";
    try {
        version = win::GetAppMetaData().GetVersionText();
    } catch (const std::exception&) {
    }
    painter.drawText(QRect(16, 52, pixmap.width() - 32, 20), Qt::AlignLeft, DialogText(4138, {version}));
    painter.drawText(QRect(16, 72, pixmap.width() - 32, 20), Qt::AlignLeft, DialogText(9371));
    // Internal and alpha builds say when (and by whom) they were built.
    try {
        const std::string stamp = AboutBuildStamp(win::GetAppMetaData());
        if (!stamp.empty()) painter.drawText(QRect(16, 92, pixmap.width() - 32, 20), Qt::AlignLeft, QString::fromStdString(stamp));
    } catch (const std::exception&) {
    }
    painter.drawText(QRect(16, pixmap.height() - 30, pixmap.width() - 32, 20), Qt::AlignLeft, DialogText(9372));
    // Painting has to be finished before the label takes its copy of the pixmap.
    painter.end();
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setPixmap(pixmap);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A button with the action role emits neither accepted nor rejected, so the about box stays
    // open behind what it shows.
    QPushButton* products = buttons->addButton(DialogText(62802), QDialogButtonBox::ActionRole);
    products->setObjectName("ProductInformation");
    connect(products, &QPushButton::clicked, this, [] {
        tdb::ProductInfoDialog_t dialog;
        dialog.DoModal();
    });
    QPushButton* drivers = buttons->addButton(DialogText(9377), QDialogButtonBox::ActionRole);
    drivers->setObjectName("DriverVersions");
    connect(drivers, &QPushButton::clicked, this, [this] {
        // DriverVersionsText() throws on a file without a readable version; the exception is told
        // here because it must not leave a slot and pass through the toolkit's event loop.
        try {
            const QString text = QString::fromStdString(DriverVersionsText(win::GetDriversFolder()));
            if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
                std::fprintf(stderr, "Tarvik: %s\n", text.toLocal8Bit().constData());
                return;
            }
            QMessageBox::information(this, windowTitle(), text);
        } catch (const std::exception& e) {
            DialogRefuse(this, windowTitle(), QString::fromLocal8Bit(e.what()));
        }
    });
    layout->addWidget(buttons);
}

std::string AboutBuildStamp(const win::AppMetaData_t& meta)
{
    const glo::Optional_t<std::string> when = meta.GetBuildDateTimeText();
    if (!when.IsSet()) return {};
    // The builder is looked up only when there is a build time, and is appended with no separator,
    // so any space or parenthesis must already be in its text.
    const glo::Optional_t<std::string> who = meta.GetBuilderText();
    return when.Get() + (who.IsSet() ? who.Get() : std::string());
}

std::string DriverVersionsText(const std::string& folder)
{
    std::string lines;
    for (const char* name : {"vlmr0200.sys", "vlmr1200.sys", "vlmrusb.sys"}) {
        std::string path = folder;
        // Adds a slash only where one is needed: "/drv" and "/drv/" both give "/drv/vlmrusb.sys".
        // An empty folder leaves the bare name, which is looked up in the working directory.
        if (!path.empty() && path.back() != '/') path += '/';
        path += name;
        struct stat st {};
        // A missing file, or a directory of that name, is left out silently. A file that is there
        // but has no readable version ends the whole text with an exception, dropping the lines
        // already gathered.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const win::Version_t v = win::FileMetaData_t(path).GetVersion();
        lines += std::string(name) + ": " + std::to_string(v.GetMajor()) + "." + std::to_string(v.GetMinor()) + "." +
                 std::to_string(v.GetBuild()) + "." + std::to_string(v.GetRevision()) + "\n";
    }
    return lines.empty() ? Text(8921) : Text(8922, {lines});
}

std::optional<std::pair<double, double>> ParsePosition(const QString& text)
{
    // Groups 1 and 3 are the latitude's letter before or after its number, 4 and 6 the
    // longitude's. A comma only separates and is never a decimal mark: "47,5" reads as latitude
    // 47, longitude 5.
    static const QRegularExpression pattern(
        R"(^\s*([NSns])?\s*(-?\d+(?:\.\d+)?)\s*([NSns])?\s*[,;\s]\s*([EWew])?\s*(-?\d+(?:\.\d+)?)\s*([EWew])?\s*$)");
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    double lat = m.captured(2).toDouble(), lon = m.captured(5).toDouble();
    const QString ns = (m.captured(1) + m.captured(3)).toUpper(), ew = (m.captured(4) + m.captured(6)).toUpper();
    // A letter on both sides of one number joins to two characters, as "N47N" gives "NN", and is
    // refused even when they agree.
    if (ns.size() > 1 || ew.size() > 1) return std::nullopt;
    // South and west negate the number, so "S33.5 W18.2" gives -33.5 and -18.2; without a letter
    // the typed sign stands.
    if (ns == "S") lat = -lat;
    if (ew == "W") lon = -lon;
    // The limits themselves, 90 and 180, are accepted. Comparisons with NaN are false, so the
    // range tests alone would let one through.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) return std::nullopt;
    return std::make_pair(lat, lon);
}

std::optional<std::pair<double, double>> AskGoToPosition(QWidget* parent, double latitude, double longitude)
{
    bool ok = false;
    // The field starts with the given position in a form ParsePosition() accepts, such as
    // "47.14100 9.52150", so pressing OK unchanged returns it rounded to five decimals.
    const QString text = QInputDialog::getText(parent, DialogText(9331), DialogText(9332), QLineEdit::Normal,
                                               QString::number(latitude, 'f', 5) + " " + QString::number(longitude, 'f', 5), &ok);
    if (!ok) return std::nullopt;
    const auto position = ParsePosition(text);
    // Bad input is told here and not asked for again; the caller gets the same empty result as for
    // a cancel and need not report anything.
    if (!position) DialogRefuse(parent, DialogText(9331), DialogText(9333, {text.toStdString()}));
    return position;
}

} // namespace app
