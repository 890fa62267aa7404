// APP_Power.cpp - D-Bus services of the system and the desktop, each optional.

#include "APP_Power.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QPainter>

#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "iol/IOL_Exception.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace app {

namespace {

// Turns battery and power state from three sources into shared forms: packets from the unit become
// a report, a percent and a picture, while UPower and the sysfs folder both fill a PowerStatus_t
// for the log lines and the low-battery rule. PowerMonitor_t::Start has to run first, because it
// sets the flags that let GetStatus ask UPower and connects the slots that emit the signals.
// Without UPower, or when it reports no battery, GetStatus reads the sysfs folder on each call.
// The two inhibitions are held as a cookie and a file descriptor, and the destructor lets both go.
constexpr const char* kPowerUPowerService = "org.freedesktop.UPower";
constexpr const char* kPowerDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";

// A file that is missing, unreadable or empty gives an empty string, so callers compare with an
// expected word or test for emptiness and need no error path.
std::string PowerReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

BatteryReport_t ReadBatteryReport(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == kBatteryPacketId, "IOA_BatteryStatus", __LINE__);
    const std::vector<std::uint8_t>& b = frame.GetBytes();
    // The length is checked before the bytes are indexed; bytes after the fourth are ignored.
    if (b.size() < 4) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
    BatteryReport_t report;
    // Low byte first: 0x10 0x0E gives 0x0E10, which is 3600 mV.
    report.voltage = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    // The state travels in 16 bits and is kept widened, with its sign.
    report.ledFlashState = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[2] | (b[3] << 8)));
    return report;
}

iol::Frame_t WriteBatteryReport(const BatteryReport_t& report)
{
    // The range check makes the narrowing below lossless: -1 travels as 0xFFFF and
    // ReadBatteryReport widens it back to -1, while 40000 throws instead of coming back negative.
    if (report.ledFlashState < INT16_MIN || report.ledFlashState > INT16_MAX) throw glo::OutOfRange_t(__FILE__, __LINE__);
    const auto state = static_cast<std::uint16_t>(report.ledFlashState);
    return iol::Frame_t(kBatteryPacketId, std::vector<std::uint8_t>{static_cast<std::uint8_t>(report.voltage & 0xFF),
                                                                    static_cast<std::uint8_t>(report.voltage >> 8),
                                                                    static_cast<std::uint8_t>(state & 0xFF),
                                                                    static_cast<std::uint8_t>(state >> 8)});
}

int BatteryPercent(std::uint16_t voltage)
{
    // The voltage is read as a signed value: a report above 32767 mV is no charge at all.
    const int v = static_cast<std::int16_t>(voltage);
    // This also catches the negative values, so the division below works on zero or more.
    if (v < 3450) return 0;
    // Integer division rounds down: 3775 mV gives 325 * 100 / 650 = 50, and 4093 mV gives 98. The
    // minimum holds everything above 4100 mV at 100.
    return std::min(100, (v - 3450) * 100 / 650);
}

std::uint32_t BatteryIconId(int percent, std::int32_t ledFlashState)
{
    switch (ledFlashState) {
    case 0:
        // The bounds are exclusive: 90 percent already gives 9322, and 10 percent gives 9326.
        if (percent > 90) return 9321;
        if (percent > 70) return 9322;
        if (percent > 50) return 9323;
        if (percent > 30) return 9324;
        if (percent > 10) return 9325;
        return 9326;
    case 1: return 9326;
    case 2: return 9328;
    default: return ledFlashState >= 3 && ledFlashState <= 8 ? 9327 : 0;
    }
}

QImage BatteryIcon(std::uint32_t iconId)
{
    // An id outside the battery pictures is not looked up in the resources; DrawBatteryIcon
    // answers it with a transparent image.
    if (iconId < 9321 || iconId > 9328) return DrawBatteryIcon(iconId);
    QImage picture = afx::LoadBitmapResource(iconId);
    if (picture.isNull()) return DrawBatteryIcon(iconId);
    // The conversion gives the picture an alpha channel, without which the zero written below
    // could not mean transparent. The colour test masks the alpha byte out.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) picture.setPixel(x, y, 0);
    return picture;
}

QImage DrawBatteryIcon(std::uint32_t iconId)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the early return for unknown
    // ids.
    image.fill(Qt::transparent);
    if (iconId < 9321 || iconId > 9328) return image;
    QPainter painter(&image);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(1, 4, 12, 8);
    painter.fillRect(13, 6, 2, 4, QColor(40, 40, 40));
    // Five bars for 9321 down to none for 9326; the charging pictures show a flash.
    const int bars = iconId <= 9326 ? static_cast<int>(9326 - iconId) : 0;
    const QColor fill = bars <= 1 ? QColor(200, 30, 30) : QColor(30, 150, 40);
    // Each bar is one pixel wide with a one-pixel gap: the five bars of 9321 stand at x = 3, 5, 7,
    // 9 and 11, inside the outline.
    for (int i = 0; i < bars; ++i) painter.fillRect(3 + i * 2, 6, 1, 5, fill);
    if (iconId >= 9327) {
        painter.setPen(QPen(iconId == 9328 ? QColor(230, 170, 0) : QColor(30, 110, 220), 2));
        painter.drawPolyline(QPolygon({QPoint(8, 3), QPoint(5, 8), QPoint(9, 8), QPoint(6, 13)}));
    }
    return image;
}

PowerLog_t::PowerLog_t(std::string folder) : log_("PowerMgmt_Debug.txt", std::move(folder)) {}

void PowerLog_t::Written()
{
    // Runs after each write. The flag is set at the first error and not cleared, so a log that
    // keeps failing gives one message per PowerLog_t.
    if (reported_ || log_.GetError().empty()) return;
    reported_ = true;
    std::fprintf(stderr, "Tarvik: the power log cannot be written (%s); power events are not recorded.\n", log_.GetError().c_str());
}

void PowerLog_t::Event(const char* name)
{
    log_.Write(std::string(name) + "\n");
    Written();
}

void PowerLog_t::StatusChange(const PowerStatus_t& status)
{
    log_.Write(std::string("PBT_APMPOWERSTATUSCHANGE\n") + PowerStatusLines(status));
    Written();
}

void PowerLog_t::Battery(std::uint16_t voltage, int percent, std::int32_t ledFlashState)
{
    // The voltage is logged as the signed value BatteryPercent works with, so a raw 65535 appears
    // as -1 beside 0 percent.
    log_.Write("The battery voltage = " + std::to_string(static_cast<std::int16_t>(voltage)) + " the percent = " + std::to_string(percent) +
               " Flash status = " + std::to_string(ledFlashState) + "\n");
    Written();
}

std::string PowerStatusLines(const PowerStatus_t& s)
{
    const unsigned line = !s.known ? 255u : s.onBattery ? 0u : 1u;
    unsigned flag = 128;
    if (s.known) {
        // With a battery found the bits are collected from zero: 50 percent leaves 0, and a
        // critical 2 percent gives 2 + 4 = 6.
        flag = 0;
        if (s.percent > 66) flag |= 1;
        if (s.percent >= 0 && s.percent < 33) flag |= 2;
        if (s.critical) flag |= 4;
    }
    const unsigned percent = s.known && s.percent >= 0 ? static_cast<unsigned>(std::lround(std::min(100.0, s.percent))) : 255u;
    // The largest 32-bit number stands for unknown, so a time that reaches it is written as
    // unknown too instead of being cut to a wrong number.
    const std::uint32_t left = s.known && s.secondsLeft >= 0 && s.secondsLeft < 0xFFFFFFFF ? static_cast<std::uint32_t>(s.secondsLeft) : 0xFFFFFFFFu;
    return "  ACLineStatus:        " + std::to_string(line) + "\n" + "  BatteryFlag:         " + std::to_string(flag) + "\n" +
           "  BatteryLifePercent:  " + std::to_string(percent) + "\n" + "  BatteryLifeTime:     " + std::to_string(left) + "\n" +
           "  BatteryFullLifeTime: " + std::to_string(0xFFFFFFFFu) + "\n";
}

bool IsBatteryLow(const PowerStatus_t& s)
{
    if (!s.known || !s.onBattery) return false;
    // The lower bounds keep the -1 of an unknown percent or time from counting as low.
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
            // One online supply is enough, and a later offline one does not undo it.
            mainsOnline = mainsOnline || PowerReadLine(base + "online") == "1";
        } else if (type == "Battery" && !status.known) {
            // Once a battery has been taken, further ones are passed over, but the loop goes on
            // because mains entries may still follow.
            const std::string capacity = PowerReadLine(base + "capacity");
            const std::string state = PowerReadLine(base + "status");
            status.known = true;
            try {
                // Text that is no number makes std::stod throw; the battery then stays known with
                // an unknown percent.
                status.percent = capacity.empty() ? -1 : std::stod(capacity);
            } catch (const std::exception&) {
                status.percent = -1;
            }
            status.onBattery = state == "Discharging";
            status.critical = PowerReadLine(base + "capacity_level") == "Critical";
        }
    }
    ::closedir(dir);
    // Decided after the loop, since the folder's entries come in no fixed order: an online mains
    // supply overrides a battery that says it is discharging.
    if (status.known && anyMains && mainsOnline) status.onBattery = false;
    return status;
}

PowerMonitor_t::PowerMonitor_t(QObject* parent) : QObject(parent)
{
    // The metatype must be registered for StatusChanged to pass its argument through a queued
    // connection.
    qRegisterMetaType<app::PowerStatus_t>();
}

PowerMonitor_t::~PowerMonitor_t()
{
    if (inhibitCookie_) InhibitScreenSaver(false);
    InhibitSleep(false);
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
    // Returning with known still false is what sends GetStatus on to the sysfs folder.
    if (!device.isValid()) return s;
    const QVariant present = device.property("IsPresent");
    if (!present.isValid() || !present.toBool()) return s;
    s.known = true;
    s.percent = device.property("Percentage").toDouble();
    const unsigned state = device.property("State").toUInt();
    s.onBattery = state == 2 || state == 6;  // discharging, pending discharge
    s.secondsLeft = device.property("TimeToEmpty").toLongLong();
    // UPower gives 0 when it has no estimate; -1 is the unknown value that IsBatteryLow and
    // PowerStatusLines expect.
    if (s.secondsLeft == 0) s.secondsLeft = -1;
    // UPower's warning levels 4 (critical) and 5 (action) both count as critical.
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
    // The signal serves as a trigger: the whole status is read anew instead of being pieced
    // together from the changed properties.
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
        // A second request keeps the cookie already held. Another Inhibit call would overwrite it,
        // and the first inhibition could no longer be released by its cookie.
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

bool PowerMonitor_t::InhibitSleep(bool on)
{
    if (!on) {
        // Closing the descriptor is the release itself, so no D-Bus call is needed; -1 marks that
        // no lock is held.
        if (sleepLock_ >= 0) ::close(sleepLock_);
        sleepLock_ = -1;
        return true;
    }
    if (sleepLock_ >= 0) return true;
    QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           QDBusConnection::systemBus());
    if (!manager.isValid()) return false;
    QDBusReply<QDBusUnixFileDescriptor> reply = manager.call("Inhibit", "sleep:idle", "Tarvik", "Route guidance", "block");
    if (!reply.isValid() || !reply.value().isValid()) return false;
    // The lock lasts while a descriptor of it stays open.
    sleepLock_ = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    return sleepLock_ >= 0;
}

} // namespace app
