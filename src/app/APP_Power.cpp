// APP_Power.cpp - D-Bus services of the system and the desktop, each optional.

#include "APP_Power.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include <dirent.h>
#include <fstream>

namespace app {

namespace {

constexpr const char* kPowerUPowerService = "org.freedesktop.UPower";
constexpr const char* kPowerDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";

std::string PowerReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

bool IsBatteryLow(const PowerStatus_t& s)
{
    if (!s.known || !s.onBattery) return false;
    return s.critical || (s.percent >= 0 && s.percent <= 3) || (s.secondsLeft > 0 && s.secondsLeft <= 300);
}

PowerStatus_t ReadPowerSupplyFolder(const std::string& folder)
{
    PowerStatus_t status;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return status;
    bool anyMains = false, mainsOnline = false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        const std::string base = folder + "/" + name + "/";
        const std::string type = PowerReadLine(base + "type");
        if (type == "Mains") {
            anyMains = true;
            mainsOnline = mainsOnline || PowerReadLine(base + "online") == "1";
        } else if (type == "Battery" && !status.known) {
            const std::string capacity = PowerReadLine(base + "capacity");
            const std::string state = PowerReadLine(base + "status");
            status.known = true;
            try {
                status.percent = capacity.empty() ? -1 : std::stod(capacity);
            } catch (const std::exception&) {
                status.percent = -1;
            }
            status.onBattery = state == "Discharging";
            status.critical = PowerReadLine(base + "capacity_level") == "Critical";
        }
    }
    ::closedir(dir);
    if (status.known && anyMains && mainsOnline) status.onBattery = false;
    return status;
}

PowerMonitor_t::PowerMonitor_t(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<app::PowerStatus_t>();
}

PowerMonitor_t::~PowerMonitor_t()
{
    if (inhibitCookie_) InhibitScreenSaver(false);
}

void PowerMonitor_t::Start()
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        if (QDBusConnectionInterface* bus = system.interface()) {
            upower_ = bus->isServiceRegistered(kPowerUPowerService).value();
            logind_ = bus->isServiceRegistered("org.freedesktop.login1").value();
        }
        if (upower_)
            system.connect(kPowerUPowerService, kPowerDisplayDevice, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                           SLOT(OnUPowerChanged()));
        if (logind_)
            system.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                           this, SLOT(OnPrepareForSleep(bool)));
    }
}

PowerStatus_t PowerMonitor_t::ReadUPower()
{
    PowerStatus_t s;
    QDBusInterface device(kPowerUPowerService, kPowerDisplayDevice, "org.freedesktop.UPower.Device", QDBusConnection::systemBus());
    if (!device.isValid()) return s;
    const QVariant present = device.property("IsPresent");
    if (!present.isValid() || !present.toBool()) return s;
    s.known = true;
    s.percent = device.property("Percentage").toDouble();
    const unsigned state = device.property("State").toUInt();
    s.onBattery = state == 2 || state == 6;  // discharging, pending discharge
    s.secondsLeft = device.property("TimeToEmpty").toLongLong();
    if (s.secondsLeft == 0) s.secondsLeft = -1;
    s.critical = device.property("WarningLevel").toUInt() >= 4;
    return s;
}

PowerStatus_t PowerMonitor_t::GetStatus()
{
    if (upower_) {
        const PowerStatus_t s = ReadUPower();
        if (s.known) return s;
    }
    return ReadPowerSupplyFolder("/sys/class/power_supply");
}

void PowerMonitor_t::OnUPowerChanged()
{
    emit StatusChanged(GetStatus());
}

void PowerMonitor_t::OnPrepareForSleep(bool sleeping)
{
    if (sleeping) emit Suspending();
    else emit Resumed();
}

bool PowerMonitor_t::InhibitScreenSaver(bool on)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) return false;
    QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", session);
    if (!saver.isValid()) return false;
    if (on) {
        if (inhibitCookie_) return true;
        QDBusReply<std::uint32_t> reply = saver.call("Inhibit", "Tarvik", "Route guidance");
        if (!reply.isValid()) return false;
        inhibitCookie_ = reply.value();
        return true;
    }
    if (!inhibitCookie_) return true;
    saver.call("UnInhibit", *inhibitCookie_);
    inhibitCookie_.reset();
    return true;
}

} // namespace app
