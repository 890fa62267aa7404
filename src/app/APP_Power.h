#ifndef APP_POWER_H
#define APP_POWER_H
// APP_Power.h - the system's power events for the main frame: the battery from UPower over
// D-Bus (or /sys/class/power_supply where UPower is absent), suspend and resume from logind's
// PrepareForSleep, and the desktop's screen-saver inhibition while guiding. Every service that
// is missing is left out quietly.

#include <QObject>
#include <QString>

#include <cstdint>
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
};

} // namespace app

Q_DECLARE_METATYPE(app::PowerStatus_t)

#endif
