#ifndef APP_POWER_H
#define APP_POWER_H
// APP_Power.h - the system's power events for the main frame: the battery from UPower over
// D-Bus (or /sys/class/power_supply where UPower is absent), suspend and resume from logind's
// PrepareForSleep, and the desktop's screen-saver inhibition while guiding. Every service that
// is missing is left out quietly.

#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_DebugServer.h"

#include <QObject>
#include <QString>

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app {

struct PowerStatus_t {
    bool known = false;       // a battery was found
    bool onBattery = false;   // not on mains power
    double percent = -1;      // 0-100, -1 unknown
    std::int64_t secondsLeft = -1;  // -1 unknown
    bool critical = false;    // the system calls the level critical
};

// The rule of a low battery at which the user data are saved: on battery and the level critical,
// at most 3 %, or at most 300 seconds left.
bool IsBatteryLow(const PowerStatus_t& status);

// Reads the first battery below folder (normally /sys/class/power_supply): the entry whose
// "type" is "Battery", its "capacity" and "status".
PowerStatus_t ReadPowerSupplyFolder(const std::string& folder);

// The unit's battery report (packet 167): the voltage in millivolts and the state of its charge
// light (0 to 8).
struct BatteryReport_t {
    std::uint16_t voltage = 0;
    std::int32_t ledFlashState = 0;
    friend bool operator==(const BatteryReport_t& a, const BatteryReport_t& b)
    {
        return a.voltage == b.voltage && a.ledFlashState == b.ledFlashState;
    }
};
enum : std::uint16_t { kBatteryPacketId = 167 };

// Two bytes voltage and two bytes flash state, little-endian; a shorter payload throws
// iol::BadFrame_t, a frame of another id glo::Assertion.
BatteryReport_t ReadBatteryReport(const iol::Frame_t& frame);
iol::Frame_t WriteBatteryReport(const BatteryReport_t& report);
// 3450 mV and less is empty, 4100 mV and more full, linear between (whole percents).
int BatteryPercent(std::uint16_t voltage);
// The battery picture of a report: 9321 (full) to 9326 (empty) by the percent while the light
// is off, 9326 while it shows an empty battery, 9328 and 9327 for the charging states; 0 for a
// state the unit does not define (the picture stays as it was).
std::uint32_t BatteryIconId(int percent, std::int32_t ledFlashState);
// The picture itself, 16 by 16 pixels: the language file's bitmap of that id (magenta made
// transparent), else DrawBatteryIcon.
QImage BatteryIcon(std::uint32_t iconId);
// The picture drawn: a battery outline filled to its level (red when nearly empty), with a flash
// for charging; transparent for an id that is no battery picture.
QImage DrawBatteryIcon(std::uint32_t iconId);

// The power log, PowerMgmt_Debug.txt in the data folder (or folder): the system's power events
// by their names, the power status after each change and the unit's battery reports, each line
// begun by the time of day. Written while debug logging is on, privately (see DebugServer_t); a
// log that cannot be written is said once on standard error and the program goes on.
class PowerLog_t {
public:
    explicit PowerLog_t(std::string folder = {});
    // One event line: "PBT_APMSUSPEND", "PBT_APMRESUMESUSPEND", "PBT_APMBATTERYLOW".
    void Event(const char* name);
    // "PBT_APMPOWERSTATUSCHANGE" and the status lines (PowerStatusLines).
    void StatusChange(const PowerStatus_t& status);
    void Battery(std::uint16_t voltage, int percent, std::int32_t ledFlashState);
    const std::string& GetPath() const noexcept { return log_.GetPath(); }
    bool IsOpen() const noexcept { return log_.IsOpen(); }
    const std::string& GetError() const noexcept { return log_.GetError(); }

private:
    void Written();
    DebugServer_t log_;
    bool reported_ = false;
};

// The five status lines of the log, in the classic power-status terms: the mains line (0 on
// battery, 1 on mains, 255 unknown), the battery flag (1 high, 2 low, 4 critical, 128 no battery),
// the percent (255 unknown), the seconds left and the full life (4294967295 unknown).
std::string PowerStatusLines(const PowerStatus_t& status);

// Hands the battery reports of the frame server, and the link's status changes, to the frame.
class BatteryListener_t : public FrameListener_t {
public:
    BatteryListener_t(std::function<void(const BatteryReport_t&)> report, std::function<void(Status_t)> status)
        : report_(std::move(report)), status_(std::move(status))
    {
    }
    void OnFrame(const iol::Frame_t& frame) override { report_(ReadBatteryReport(frame)); }
    void OnConnectionStatus(Status_t status) override { status_(status); }

private:
    std::function<void(const BatteryReport_t&)> report_;
    std::function<void(Status_t)> status_;
};

class PowerMonitor_t : public QObject {
    Q_OBJECT
public:
    explicit PowerMonitor_t(QObject* parent = nullptr);
    ~PowerMonitor_t() override;

    // Connects to the services that exist; nothing happens without them.
    void Start();
    PowerStatus_t GetStatus();
    bool HasUPower() const noexcept { return upower_; }
    bool HasLogind() const noexcept { return logind_; }

    // Holds the screen saver off (true) or lets it run again; false when no desktop service took it.
    bool InhibitScreenSaver(bool on);
    // Holds system sleep and idle off through logind (a "block" lock on "sleep:idle", held as a
    // file descriptor) or lets them go again; false when logind took no lock.
    bool InhibitSleep(bool on);
    bool IsSleepInhibited() const noexcept { return sleepLock_ >= 0; }

signals:
    void StatusChanged(const app::PowerStatus_t& status);
    void Suspending();
    void Resumed();

private slots:
    void OnPrepareForSleep(bool sleeping);
    void OnUPowerChanged();

private:
    PowerStatus_t ReadUPower();
    bool upower_ = false;
    bool logind_ = false;
    std::optional<std::uint32_t> inhibitCookie_;
    int sleepLock_ = -1;
};

} // namespace app

Q_DECLARE_METATYPE(app::PowerStatus_t)

#endif
