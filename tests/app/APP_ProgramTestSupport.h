#ifndef APP_PROGRAMTESTSUPPORT_H
#define APP_PROGRAMTESTSUPPORT_H
// APP_ProgramTestSupport.h - Tarvik started as the user starts it (TARVIK_PROGRAM, offscreen), in
// a scratch home of its own: its data and instance folders there, no caution, no message boxes.

#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace apptest {

class ProgramTest_t : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dir / "data"));
        environment.insert("TARVIK_INSTANCE_DIR", QString::fromStdString(dir / "instance"));
        environment.insert("TARVIK_SKIP_CAUTION", "1");
        environment.insert("TARVIK_QUIET_MESSAGES", "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        dataFolder = dir / "data/VELMOR/Tarvik/";
    }
    // The data folder made beforehand (Tarvik makes it itself when it is missing).
    void MakeDataFolder()
    {
        for (const char* f : {"data", "data/VELMOR", "data/VELMOR/Tarvik"}) ::mkdir((dir / f).c_str(), 0700);
    }
    // Starts the program with the arguments in env; with a report, TARVIK_REPORT_START set to it.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& report, const QProcessEnvironment& env)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env;
        if (!report.isEmpty()) e.insert("TARVIK_REPORT_START", report);
        p->setProcessEnvironment(e);
        p->start(TARVIK_PROGRAM, arguments);
        return p;
    }
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& report)
    {
        return Start(arguments, report, environment);
    }

    support::TempDir_t dir;
    QProcessEnvironment environment;
    std::string dataFolder;
};

} // namespace apptest

#endif
