#ifndef APP_APPLICATION_H
#define APP_APPLICATION_H
// APP_Application.h - Tarvik's application object: start-up (language file, single instance,
// settings, document, main frame, command line, map product, vessel, caution dialog, device
// link or simulator), the message loop inside the handler ladder, and the end.

#include "app/shell/APP_Registry.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tdb {
class SplashWindow_t;
}

namespace app {

class ColorSchemeMonitor_t;
class Document_t;
class InstanceChecker_t;
class MainFrame_t;

// The program's own switches ("/Slave", "-sim", "/UsbUnitId 3"), compared without regard to
// case; other parameters are the framework's. A file name does not change the document, which is
// always the data folder's: an existing file named (the desktop's "Open With", or a menu entry's
// file) is imported into it once the program runs, as a file dropped on the window is.
struct CommandLineInfo_t {
    bool slave = false;
    bool sim = false;
    glo::Optional_t<std::uint32_t> usbUnitId;
    std::vector<std::string> files;
    void Parse(const std::vector<std::string>& arguments);
    void ParseParam(const std::string& parameter, bool isSwitch);

private:
    bool unitIdExpected_ = false;
};

// The screen (an index into screens) that holds the largest part of a window rectangle; none
// when the rectangle lies on no screen. The splash window shows there.
std::optional<int> MonitorOfRect(const FrameRect_t& rect, const std::vector<FrameRect_t>& screens);

// Where to show a product whose area (semicircles) the stored vessel position lies outside: the
// middle of the area (across the date line too); none when the vessel is inside, or either is
// unknown.
std::optional<geo::Position_t> ProductAreaAwayFromVessel(const geo::Box_t& area, const glo::Optional_t<geo::Position_t>& vessel);

class Application_t {
public:
    Application_t(int& argc, char** argv);
    ~Application_t();
    Application_t(const Application_t&) = delete;
    Application_t& operator=(const Application_t&) = delete;

    // False: the program is to end (the exit code is then in ExitCode()).
    bool InitInstance();
    // The message loop; returns the exit code.
    int Run();
    int ExitCode() const noexcept { return exitCode_; }

    static Application_t* Instance() noexcept;
    // Raised by every OK or Apply of the preferences sheet.
    std::int32_t preferencesChangeCount = 0;
    const CommandLineInfo_t& GetCommandLine() const noexcept { return commandLine_; }

    // Reports a file that cannot be used (string 8926).
    static void ReportFileError(const std::string& fileName);
    // What reaches the main loop's ladder, or escapes an event handler (place: where the loop
    // called it): a file error and a registry failure are told in a message, anything else goes
    // to the error report.
    static void ReportFailure(const std::exception_ptr& failure, const std::string& place);
    // A SIGTERM or SIGHUP is closing the main window: nobody may be there to answer a question.
    bool EndingOnRequest() const noexcept;

private:
    // The start's steps, in this order.
    bool Start();
    std::unique_ptr<tdb::SplashWindow_t> OpenSplash();
    // The products left out of the catalogue told (the splash closed for it), the product chosen.
    std::uint32_t ChooseProductTellingLeftOut(std::unique_ptr<tdb::SplashWindow_t>& splash);
    void MakeDocumentAndFrame();
    void LoadUserData();
    void PutProductIntoMap(MainFrame_t& frame, std::uint32_t product, std::unique_ptr<tdb::SplashWindow_t>& splash);
    bool LayOutFrame(MainFrame_t& frame);
    void ConnectMap(MainFrame_t& frame);
    void ShowFrame(MainFrame_t& frame, bool minimised);
    void ShowCaution(MainFrame_t& frame);
    void StartLinkOrSimulator(MainFrame_t& frame);
    // SIGTERM or SIGHUP came: the main window closes as File > Exit closes it.
    void OnTerminationRequest();
    std::uint32_t ChooseProduct();
    void AfterFirstMap();
    // The product's area when the stored vessel position lies outside it.
    static void ShowProductAreaAwayFromVessel(MainFrame_t& frame, bool simulating);
    // The user's data, when changed, are written before the program goes.
    void SaveUserData();

    struct Impl_t;
    std::unique_ptr<Impl_t> impl_;
    CommandLineInfo_t commandLine_;
    std::vector<std::string> arguments_;
    int exitCode_ = 0;
};

} // namespace app

#endif
