#ifndef APP_DIALOGS_H
#define APP_DIALOGS_H
// APP_Dialogs.h - the shell's small dialogs: the caution dialog at start-up, the home query, the
// about box, and the go-to-position dialog.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace win {
class AppMetaData_t;
}

namespace app {

// A modal dialog whose title is bold and blue, with the caution text and an OK button.
// It is the active window while shown and stays until the user closes it (OK, Escape or the
// window's close): Show runs it until then, showing it again should anything else hide it, unless
// the program is ending (a failure or a request to end, which end its loop too).
class CautionDialog_t : public QDialog {
    Q_OBJECT
public:
    explicit CautionDialog_t(QWidget* parent = nullptr);
    // Runs the dialog until the user closed it; ending tells whether the program is ending.
    void Show(const std::function<bool()>& ending);
    bool Answered() const noexcept { return answered_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool answered_ = false;
};

// The go-home command's question when no home waypoint exists: whether to find the place and
// set one (OK) or not.
class HomeQueryDialog_t : public QDialog {
    Q_OBJECT
public:
    explicit HomeQueryDialog_t(QWidget* parent = nullptr);
};


// The program's picture (bitmap 111) with the name, version and copyright lines painted over it.
class AboutBox_t : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox_t(QWidget* parent = nullptr);
};

// The build stamp the about box shows: the build date and time of Internal and Alpha builds,
// an Internal build's builder in parentheses right after; empty for other builds.
std::string AboutBuildStamp(const win::AppMetaData_t& meta);

// The versions of the unit's driver files found in folder (the drivers folder by default), one
// line each ("vlmrusb.sys: 1.2.3.4"), in the message the about box's driver button shows: the
// lines in string 8922, or string 8921 when no file is there. A file without a readable version
// throws win::Error_t.
std::string DriverVersionsText(const std::string& folder);

// Latitude and longitude in degrees from the user; empty when cancelled.
std::optional<std::pair<double, double>> AskGoToPosition(QWidget* parent, double latitude, double longitude);
// Reads "47.1410 9.5215", "47.1410, 9.5215" or "N47.1410 E9.5215"; empty when it is no position.
std::optional<std::pair<double, double>> ParsePosition(const QString& text);

} // namespace app

#endif
