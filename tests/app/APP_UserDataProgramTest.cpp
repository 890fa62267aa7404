// APP_UserDataProgramTest.cpp - the user data at the ends of a session, in the program as the user
// runs it: a logout or kill saves as File > Exit does, a close whose save fails offers the ways
// on, a start removes what killed saves left, and a folder another user planted where instances
// meet does not keep Tarvik from starting.

#include "APP_ProgramTestSupport.h"
#include "APP_ShellTestSupport.h"
#include "APP_SingleInstance.h"
#include "APP_UnsavedClose.h"

#include "app/shell/APP_Document.h"
#include "DemoTown.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The demo product and its settings, once per test program before the first test.
class UserDataWorld_t : public testing::Environment {
public:
    void SetUp() override
    {
        static support::TempDir_t root;
        const std::string demo = root / "demo";
        demo::MakeDemoProduct(demo);
        ::setenv("VELMOR_REGISTRY_DIR", (demo + "/registry").c_str(), 1);
        ::setenv("TARVIK_QUIET_MESSAGES", "1", 1);
    }
};
[[maybe_unused]] testing::Environment* const g_userDataWorld = testing::AddGlobalTestEnvironment(new UserDataWorld_t);

class AppUserDataProgram : public apptest::ProgramTest_t {
protected:
    void SetUp() override
    {
        apptest::ProgramTest_t::SetUp();
        MakeDataFolder();
    }
    // Waits until the program drew its first map (it is then up, its data loaded).
    static bool WaitForFirstMap(QProcess& p, QString& out)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!out.contains("first-map-ms")) {
            if (p.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > end) return false;
            p.waitForReadyRead(200);
            out += p.readAllStandardOutput();
        }
        return true;
    }
};

// A track log left in the active-route file goes into the user data at the start: a change not
// yet saved. A SIGTERM (a logout, kill) or SIGHUP then saves it, as File > Exit does.
TEST_F(AppUserDataProgram, ASigtermOrSighupSavesTheSessionAsExitDoes)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ::unlink((dataFolder + "DOZ.udb").c_str());
        support::WriteFile(dataFolder + "ActiveRte.udb", apptest::DatabaseBytes(0, {"Log"}));
        auto p = Start({"/Sim"}, "1");
        QString out;
        ASSERT_TRUE(WaitForFirstMap(*p, out)) << out.toStdString() << p->readAllStandardError().toStdString();
        const int signal = round % 2 ? SIGHUP : SIGTERM;
        ASSERT_EQ(0, ::kill(static_cast<pid_t>(p->processId()), signal));
        ASSERT_TRUE(p->waitForFinished(60000));
        const std::string err = p->readAllStandardError().toStdString();
        EXPECT_EQ(QProcess::NormalExit, p->exitStatus()) << err;
        EXPECT_EQ(0, p->exitCode()) << err;
        std::unique_ptr<udb::Database_t> saved;
        ASSERT_NO_THROW(saved = udb::LoadDatabaseFile(dataFolder + "DOZ.udb", "WPT", 10)) << err;
        // The track log of the file (50 points) among the saved tracks; the simulator's own
        // recording may be there too when it ran long enough.
        const auto& tracks = saved->GetTracks();
        EXPECT_TRUE(std::any_of(tracks.begin(), tracks.end(), [](const auto& t) { return t.second.PointCount() == 50; })) << err;
        EXPECT_NE(std::string::npos, err.find("saving and ending")) << err;
    }
}

// The data folder becomes unusable while Tarvik runs (here a file stands in its place, which
// stops even root; a read-only folder does the same for a user). A SIGTERM still ends Tarvik
// (as the window's close does in the quiet mode), and the session's data are in a file of
// their own that the standard error output names.
TEST_F(AppUserDataProgram, AnUnusableDataFolderNeverKeepsTarvikFromEnding)
{
    support::TempDir_t documents;
    support::WriteFile(dataFolder + "ActiveRte.udb", apptest::DatabaseBytes(0, {"Log"}));
    ::unlink((dataFolder + "DOZ.udb").c_str());
    QProcessEnvironment env = environment;
    env.insert("XDG_DOCUMENTS_DIR", QString::fromStdString(documents.Path()));
    auto p = Start({"/Sim"}, "1", env);
    QString out;
    ASSERT_TRUE(WaitForFirstMap(*p, out)) << out.toStdString() << p->readAllStandardError().toStdString();
    const std::string moved = dir / "data-moved";
    std::string folder = dataFolder;
    folder.pop_back();
    ASSERT_EQ(0, ::rename(folder.c_str(), moved.c_str()));
    support::WriteFile(folder, "not a folder");
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(p->processId()), SIGTERM));
    ASSERT_TRUE(p->waitForFinished(60000));
    const std::string err = p->readAllStandardError().toStdString();
    EXPECT_EQ(QProcess::NormalExit, p->exitStatus()) << err;
    EXPECT_EQ(0, p->exitCode()) << err;
    const std::vector<std::string> kept = apptest::FilesStartingWith(documents.Path(), "Tarvik-user-data-");
    ASSERT_EQ(1u, kept.size()) << err;
    const auto rescued = udb::LoadDatabaseFile(documents / kept[0], "WPT", 10);
    EXPECT_EQ(1u, rescued->GetTracks().size()) << err;
    EXPECT_NE(std::string::npos, err.find(documents / kept[0])) << err;
    ::unlink(folder.c_str());
    ASSERT_EQ(0, ::rename(moved.c_str(), folder.c_str()));
}

// What killed saves left goes at the next start; a save's temporary of another running program
// (newer than the start) and files of other names stay.
TEST_F(AppUserDataProgram, TheStartRemovesTheTemporariesOfKilledSaves)
{
    const std::string stale = dataFolder + ".DOZ.udb.tmpK1LLEDK1LLED";
    const std::string other = dataFolder + ".DOZ.udb.backup";
    support::WriteFile(stale, std::string(100000, 'x'));
    support::WriteFile(other, "mine");
    const timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, stale.c_str(), old, 0));
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, other.c_str(), old, 0));
    auto p = Start({"/Sim"}, "exit");
    ASSERT_TRUE(p->waitForFinished(90000));
    EXPECT_EQ(0, p->exitCode()) << p->readAllStandardError().toStdString();
    EXPECT_NE(0, ::access(stale.c_str(), F_OK));
    EXPECT_EQ("mine", support::ReadFile(other));
    EXPECT_TRUE(apptest::FilesStartingWith(dataFolder, ".DOZ.udb.tmp").empty());
}

// Without a runtime folder the instances met in $TMPDIR/velmor-tarvik-<uid>, which anyone could
// make first. Whatever stands there now, Tarvik starts.
TEST_F(AppUserDataProgram, AFolderPlantedWhereInstancesMetDoesNotStopTarvik)
{
    support::TempDir_t tmp, runtime, decoy;
    const std::string uid = std::to_string(::geteuid());
    // Planted: in the temporary folder a link, in the runtime folder a folder open to all (of
    // another user where the test may give it away).
    ASSERT_EQ(0, ::symlink(decoy.Path().c_str(), (tmp / ("velmor-tarvik-" + uid)).c_str()));
    const std::string planted = runtime / "velmor-tarvik";
    ASSERT_EQ(0, ::mkdir(planted.c_str(), 0777));
    ASSERT_EQ(0, ::chmod(planted.c_str(), 0777));
    if (::geteuid() == 0) {
        ASSERT_EQ(0, ::chown(planted.c_str(), 65534, 65534));
    } else {
        ASSERT_EQ(0, ::rmdir(planted.c_str()));
        ASSERT_EQ(0, ::symlink(decoy.Path().c_str(), planted.c_str()));
    }
    for (const bool withRuntime : {false, true}) {
        SCOPED_TRACE(withRuntime ? "a runtime folder with a planted folder" : "no runtime folder");
        QProcessEnvironment env = environment;
        env.remove("TARVIK_INSTANCE_DIR");
        env.insert("TMPDIR", QString::fromStdString(tmp.Path()));
        if (withRuntime) env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        else env.remove("XDG_RUNTIME_DIR");
        auto p = Start({"/Sim"}, "exit", env);
        ASSERT_TRUE(p->waitForFinished(90000));
        const std::string err = p->readAllStandardError().toStdString();
        EXPECT_EQ(0, p->exitCode()) << err;
        EXPECT_TRUE(QString(p->readAllStandardOutput()).contains("first-map-ms")) << err;
        EXPECT_EQ(std::string::npos, err.find("running already")) << err;
    }
    // Nothing was made in what the planted names lead to.
    EXPECT_TRUE(apptest::FilesStartingWith(decoy.Path(), "instance").empty());
    EXPECT_TRUE(apptest::FilesStartingWith(planted, "instance").empty());
}

// A damaged settings file at the start. The user's own file is moved aside and kept, the start
// goes on with defaults and says once where the file went; the next start is quiet. A damaged
// file of the installed products ends the start naming the file, not "no map product".
TEST_F(AppUserDataProgram, ADamagedSettingsFileIsMovedAsideOrNamed)
{
    const std::string demoRegistry = qEnvironmentVariable("VELMOR_REGISTRY_DIR").toStdString();
    const std::string machine = support::ReadFile(demoRegistry + "/machine-registry.db");
    // A user's settings file as Tarvik writes it.
    std::string sound;
    {
        support::TempDir_t registry;
        support::WriteFile(registry / "machine-registry.db", machine);
        QProcessEnvironment env = environment;
        env.insert("VELMOR_REGISTRY_DIR", QString::fromStdString(registry.Path()));
        auto p = Start({"/Sim"}, "exit", env);
        ASSERT_TRUE(p->waitForFinished(90000));
        ASSERT_EQ(0, p->exitCode()) << p->readAllStandardError().toStdString();
        sound = support::ReadFile(registry / "user-registry.db");
    }
    ASSERT_GE(sound.size(), 4096u);
    std::string header = sound;
    header.replace(0, 6, "SQLITE");
    std::string random(sound.size(), '\0');
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 11);
    const struct {
        const char* label;
        std::string user;
    } rows[] = {
        {"cut", sound.substr(0, sound.size() / 2 + 7)},
        {"zeroed", std::string(sound.size(), '\0')},
        {"random", random},
        {"changed header", header},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        support::TempDir_t registry;
        const std::string userFile = registry / "user-registry.db";
        support::WriteFile(userFile, row.user);
        support::WriteFile(registry / "machine-registry.db", machine);
        QProcessEnvironment env = environment;
        env.insert("VELMOR_REGISTRY_DIR", QString::fromStdString(registry.Path()));
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "first start" : "second start");
            auto p = Start({"/Sim"}, "exit", env);
            ASSERT_TRUE(p->waitForFinished(90000));
            const std::string err = p->readAllStandardError().toStdString();
            EXPECT_EQ(QProcess::NormalExit, p->exitStatus()) << err;
            EXPECT_EQ(0, p->exitCode()) << err;
            EXPECT_TRUE(QString(p->readAllStandardOutput()).contains("first-map-ms")) << err;
            const std::vector<std::string> aside = apptest::FilesStartingWith(registry.Path(), "user-registry.db.damaged-");
            ASSERT_EQ(1u, aside.size()) << err;
            EXPECT_EQ(row.user, support::ReadFile(registry / aside[0]));
            const std::size_t told = err.find("moved aside to " + (registry / aside[0]));
            if (start == 0) EXPECT_NE(std::string::npos, told) << err;
            else EXPECT_EQ(std::string::npos, told) << err;
        }
    }
    // The products' file damaged: the start ends and says which file.
    for (const std::string& damaged : {machine.substr(0, machine.size() / 2 + 7), std::string(machine.size(), '\0')}) {
        support::TempDir_t registry;
        support::WriteFile(registry / "user-registry.db", sound);
        support::WriteFile(registry / "machine-registry.db", damaged);
        QProcessEnvironment env = environment;
        env.insert("VELMOR_REGISTRY_DIR", QString::fromStdString(registry.Path()));
        auto p = Start({"/Sim"}, "exit", env);
        ASSERT_TRUE(p->waitForFinished(90000));
        const std::string err = p->readAllStandardError().toStdString();
        EXPECT_EQ(QProcess::NormalExit, p->exitStatus()) << err;
        EXPECT_EQ(1, p->exitCode()) << err;
        EXPECT_NE(std::string::npos, err.find((registry / "machine-registry.db") + " is damaged")) << err;
        EXPECT_EQ(std::string::npos, err.find("No map product")) << err;
        EXPECT_EQ(damaged, support::ReadFile(registry / "machine-registry.db"));
    }
}

// Where instances meet, decided in this process: never a folder that is not private to the user,
// two instances of one folder still find each other, and a check that cannot be made is no
// instance running.
TEST(AppInstanceFolder, OnlyAPrivateFolderIsUsedAndCannotCheckIsNotRunning)
{
    support::TempDir_t data, runtime, decoy;
    support::ScopedEnv_t dataHome("XDG_DATA_HOME", data.Path());
    {
        // No runtime folder: one in the user's data folder.
        support::ScopedEnv_t none("XDG_RUNTIME_DIR", "");
        EXPECT_EQ(data / "VELMOR/Tarvik/.instance", app::InstanceChecker_t::DefaultFolder());
    }
    support::ScopedEnv_t run("XDG_RUNTIME_DIR", runtime.Path());
    EXPECT_EQ(runtime / "velmor-tarvik", app::InstanceChecker_t::DefaultFolder());
    // A folder left open to others is closed to them; a link there is not followed.
    struct stat st {};
    ASSERT_EQ(0, ::chmod((runtime / "velmor-tarvik").c_str(), 0755));
    EXPECT_EQ(runtime / "velmor-tarvik", app::InstanceChecker_t::DefaultFolder());
    ASSERT_EQ(0, ::stat((runtime / "velmor-tarvik").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    ASSERT_EQ(0, ::rmdir((runtime / "velmor-tarvik").c_str()));
    ASSERT_EQ(0, ::symlink(decoy.Path().c_str(), (runtime / "velmor-tarvik").c_str()));
    EXPECT_EQ(data / "VELMOR/Tarvik/.instance", app::InstanceChecker_t::DefaultFolder());
    {
        app::InstanceChecker_t first;
        EXPECT_FALSE(first.IsOtherInstanceRunning());
        app::InstanceChecker_t second;
        EXPECT_TRUE(second.IsOtherInstanceRunning());
    }
    // A meeting place that is a file, or a folder in a place that cannot be made: alone, not running.
    support::WriteFile(decoy / "file", "x");
    for (const std::string& place : {decoy / "file", decoy / "file/below"}) {
        app::InstanceChecker_t alone(place);
        EXPECT_FALSE(alone.IsOtherInstanceRunning()) << place;
    }
    EXPECT_TRUE(apptest::FilesStartingWith(decoy.Path(), "instance").empty());
}

// An instance that is ending holds the lock while it writes its data and answers no more: a
// start waits for it and then runs; neither a lock nor a socket left by an ended process refuses
// a start, and an instance that stops listening is asked no more.
TEST(AppInstanceFolder, AnEndingOrEndedInstanceNeverRefusesAStart)
{
    support::TempDir_t dir;
    const std::string lock = dir / "instance.lock", socket = dir / "instance.socket";
    ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0700));
    // Another process holds the lock for a while and never answers (it is ending).
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        ::usleep(700 * 1000);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    ::close(ready[0]);
    ::close(ready[1]);
    // Its socket still takes connections but is served no more.
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
    ASSERT_EQ(0, ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(listening, 4));
    app::InstanceChecker_t start(dir.Path());
    ASSERT_TRUE(start.IsOtherInstanceRunning());
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(start.ActivateOtherInstance(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1800));
    // The process ends: its socket file stays behind.
    ::close(listening);
    EXPECT_TRUE(start.WaitForLock(10000));
    EXPECT_FALSE(start.IsOtherInstanceRunning());
    int status = 0;
    ASSERT_EQ(holder, ::waitpid(holder, &status, 0));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The holder of the lock takes over the socket's name; once it stops listening a later start
    // is not answered and finds the lock still held until the instance is gone.
    bool activated = false;
    start.Listen([&activated] { activated = true; return true; });
    app::InstanceChecker_t second(dir.Path());
    ASSERT_TRUE(second.IsOtherInstanceRunning());
    EXPECT_FALSE(second.WaitForLock(100));
    EXPECT_EQ(0, ::access(socket.c_str(), F_OK));
    start.StopListening();
    EXPECT_NE(0, ::access(socket.c_str(), F_OK));
    EXPECT_FALSE(second.ActivateOtherInstance(500));
    EXPECT_FALSE(activated);
}

// A close whose save fails: the user saves elsewhere, quits without saving, or stays. Scripted
// runs without questions stay, so nothing goes unasked.
TEST(AppUnsavedClose, AFailedSaveOffersElsewhereQuitOrStay)
{
    support::TempDir_t dir, elsewhere;
    // The data folder goes away under the running program: no save can reach it.
    const std::string folder = dir / "gone/";
    ::mkdir(folder.c_str(), 0700);
    app::Document_t doc(folder, "WPT", 10);
    doc.OnOpenDocument();
    doc.GetDatabase().InsertWaypoint(udb::WaypointId_t(udb::Name_t("Kept")), udb::Waypoint_t());
    doc.GetDatabase().EndTransaction();
    doc.GetActiveRouteDatabase().InsertTrack(udb::TrackId_t("Log"), apptest::TrackOf(20, 47.1, 9.5));
    doc.GetActiveRouteDatabase().EndTransaction();
    ASSERT_EQ(0, ::rmdir(folder.c_str()));
    ASSERT_TRUE(doc.IsModified());

    std::vector<std::string> asked;
    std::vector<app::UnsavedChoice_t> answers;
    std::vector<std::string> files;
    app::UnsavedCloseQuestions_t questions;
    questions.choose = [&](const std::string& text) {
        asked.push_back(text);
        const app::UnsavedChoice_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    questions.chooseFile = [&](const std::string&) {
        const std::string f = files.front();
        files.erase(files.begin());
        return f;
    };
    // Cancel: stays, and the question named the file and why.
    answers = {app::UnsavedChoice_t::kCancel};
    EXPECT_FALSE(app::SaveForClose(doc, &questions));
    ASSERT_EQ(1u, asked.size());
    EXPECT_NE(std::string::npos, asked[0].find(folder + "DOZ.udb")) << asked[0];
    EXPECT_TRUE(doc.IsModified());
    // Elsewhere, the file dialog cancelled, then elsewhere again into a folder that is not there,
    // then into one that is: saved, the track log with the user data.
    asked.clear();
    const std::string chosen = elsewhere / "rescued.udb";
    answers = {app::UnsavedChoice_t::kSaveElsewhere, app::UnsavedChoice_t::kSaveElsewhere, app::UnsavedChoice_t::kSaveElsewhere};
    files = {"", elsewhere / "none/x.udb", chosen};
    EXPECT_TRUE(app::SaveForClose(doc, &questions));
    EXPECT_EQ(3u, asked.size());
    EXPECT_NE(std::string::npos, asked[2].find(elsewhere / "none/x.udb")) << asked[2];
    const auto rescued = udb::LoadDatabaseFile(chosen, "WPT", 10);
    EXPECT_EQ(1u, rescued->GetWaypoints().count(udb::WaypointId_t(udb::Name_t("Kept"))));
    EXPECT_EQ(1u, rescued->GetTracks().size());
    EXPECT_FALSE(doc.IsModified());
    // Quit without saving: may end, and nothing is saved afterwards.
    doc.GetDatabase().InsertWaypoint(udb::WaypointId_t(udb::Name_t("Dropped")), udb::Waypoint_t());
    doc.GetDatabase().EndTransaction();
    answers = {app::UnsavedChoice_t::kQuitWithoutSaving};
    EXPECT_TRUE(app::SaveForClose(doc, &questions));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.notify == nullptr);
}

// Nobody to ask (scripted runs, a SIGTERM): the close goes on, and what could not be saved lands
// in a new file of its own in the documents folder, or the next folder that takes it; a file
// already standing there is never overwritten.
TEST(AppUnsavedClose, WithoutQuestionsTheDataGoToAFileOfTheirOwnAndTheCloseGoesOn)
{
    support::TempDir_t dir, documents, home, tmp;
    const std::string folder = dir / "gone/";
    ::mkdir(folder.c_str(), 0700);
    app::Document_t doc(folder, "WPT", 10);
    doc.OnOpenDocument();
    ASSERT_EQ(0, ::rmdir(folder.c_str()));
    support::ScopedEnv_t homeEnv("HOME", home.Path().c_str());
    support::ScopedEnv_t tmpEnv("TMPDIR", tmp.Path().c_str());
    const struct {
        const char* label;
        std::string documents;  // XDG_DOCUMENTS_DIR
        std::string expected;   // the folder the file lands in
    } rows[] = {
        {"the documents folder", documents.Path(), documents.Path()},
        {"again there, beside the first", documents.Path(), documents.Path()},
        {"no documents folder: the home folder", dir / "no-documents", home.Path()},
        {"documents and home folder are files: the temporary folder", dir / "documents-file", tmp.Path()},
    };
    support::WriteFile(dir / "documents-file", "a file");
    std::vector<std::string> written;
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.expected == tmp.Path()) ::setenv("HOME", (dir / "documents-file").c_str(), 1);
        support::ScopedEnv_t docsEnv("XDG_DOCUMENTS_DIR", row.documents.c_str());
        const std::string name = "K" + std::to_string(n++);
        doc.GetDatabase().InsertWaypoint(udb::WaypointId_t(udb::Name_t(name)), udb::Waypoint_t());
        doc.GetDatabase().EndTransaction();
        ASSERT_TRUE(doc.IsModified());
        const std::vector<std::string> before = apptest::FilesStartingWith(row.expected, "Tarvik-user-data-");
        EXPECT_TRUE(app::SaveForClose(doc, nullptr));
        EXPECT_FALSE(doc.IsModified());
        std::vector<std::string> after = apptest::FilesStartingWith(row.expected, "Tarvik-user-data-");
        ASSERT_EQ(before.size() + 1, after.size());
        for (const std::string& f : before) after.erase(std::find(after.begin(), after.end(), f));
        const std::string file = row.expected + "/" + after[0];
        const auto rescued = udb::LoadDatabaseFile(file, "WPT", 10);
        EXPECT_EQ(1u, rescued->GetWaypoints().count(udb::WaypointId_t(udb::Name_t(name))));
        written.push_back(file);
    }
    // The earlier files are as they were written: each holds its own waypoints.
    EXPECT_EQ(2u, udb::LoadDatabaseFile(written[1], "WPT", 10)->GetWaypoints().size());
    EXPECT_EQ(1u, udb::LoadDatabaseFile(written[0], "WPT", 10)->GetWaypoints().size());
}

// The dialog itself: its buttons give the three answers.
TEST(AppUnsavedClose, TheDialogsButtonsGiveTheThreeAnswers)
{
    const app::UnsavedCloseQuestions_t questions = app::DialogUnsavedCloseQuestions(nullptr);
    const struct {
        const char* button;
        app::UnsavedChoice_t answer;
    } rows[] = {{"SaveElsewhere", app::UnsavedChoice_t::kSaveElsewhere},
                {"QuitWithoutSaving", app::UnsavedChoice_t::kQuitWithoutSaving},
                {"", app::UnsavedChoice_t::kCancel}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(nullptr, box);
            if (row.button[0]) {
                auto* button = box->findChild<QAbstractButton*>(row.button);
                ASSERT_NE(nullptr, button);
                button->click();
            } else {
                box->close();  // Escape, the window's close button: Cancel
            }
        });
        EXPECT_EQ(row.answer, questions.choose("The user data could not be saved."));
    }
}

} // namespace
