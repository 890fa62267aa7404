// The keep-awake lock of route guidance against python-dbusmock's logind (a D-Bus daemon of the
// test's own stands in for the system bus): the lock is taken as "sleep:idle", "block", held
// while guidance runs, taken once however often it is asked for, and given back. Skipped when
// dbus-daemon or python3-dbusmock is missing.

#include "APP_Power.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Inhibitor_t = std::tuple<QString, QString, QString, QString>;  // what, who, why, mode

// The inhibitors the mock holds now.
std::vector<Inhibitor_t> Inhibitors()
{
    QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           QDBusConnection::systemBus());
    const QDBusMessage reply = manager.call("ListInhibitors");
    std::vector<Inhibitor_t> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        quint32 uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        out.emplace_back(what, who, why, mode);
    }
    list.endArray();
    return out;
}

class AppPowerInhibit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus_ = new QProcess;
        bus_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus_->waitForStarted(5000) || !bus_->waitForReadyRead(5000)) return;
        const QByteArray address = bus_->readLine().trimmed();
        // Before the first use of the system bus in this process.
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.constData(), 1);
        mock_ = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromUtf8(address));
        mock_->setProcessEnvironment(env);
        mock_->start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "logind"});
        if (!mock_->waitForStarted(5000)) return;
        for (int i = 0; i < 100; ++i) {
            QDBusConnectionInterface* names = QDBusConnection::systemBus().interface();
            if (names && names->isServiceRegistered("org.freedesktop.login1").value()) {
                ready_ = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    static void TearDownTestSuite()
    {
        for (QProcess* p : {mock_, bus_}) {
            if (p == nullptr) continue;
            p->terminate();
            p->waitForFinished(3000);
            delete p;
        }
        mock_ = bus_ = nullptr;
    }
    void SetUp() override
    {
        if (!ready_) GTEST_SKIP() << "no dbus-daemon or python3-dbusmock";
    }

    static QProcess* bus_;
    static QProcess* mock_;
    static bool ready_;
};

QProcess* AppPowerInhibit::bus_ = nullptr;
QProcess* AppPowerInhibit::mock_ = nullptr;
bool AppPowerInhibit::ready_ = false;

TEST_F(AppPowerInhibit, GuidanceHoldsOneSleepLockAndGivesItBack)
{
    app::PowerMonitor_t power;
    power.Start();
    EXPECT_TRUE(power.HasLogind());
    EXPECT_TRUE(Inhibitors().empty());
    ASSERT_TRUE(power.InhibitSleep(true));
    EXPECT_TRUE(power.InhibitSleep(true));  // asked again: still the one lock
    const std::vector<Inhibitor_t> held = Inhibitors();
    ASSERT_EQ(1u, held.size());
    EXPECT_EQ(Inhibitor_t("sleep:idle", "Tarvik", "Route guidance", "block"), held.front());
    EXPECT_TRUE(power.IsSleepInhibited());
    EXPECT_TRUE(power.InhibitSleep(false));
    EXPECT_FALSE(power.IsSleepInhibited());
    // The mock drops the lock when it sees the descriptor closed.
    bool dropped = false;
    for (int i = 0; i < 100 && !dropped; ++i) {
        dropped = Inhibitors().empty();
        if (!dropped) QThread::msleep(20);
    }
    EXPECT_TRUE(dropped);
    // The monitor going away lets a lock still held go as well.
    {
        app::PowerMonitor_t second;
        ASSERT_TRUE(second.InhibitSleep(true));
        EXPECT_EQ(1u, Inhibitors().size());
    }
    dropped = false;
    for (int i = 0; i < 100 && !dropped; ++i) {
        dropped = Inhibitors().empty();
        if (!dropped) QThread::msleep(20);
    }
    EXPECT_TRUE(dropped);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
