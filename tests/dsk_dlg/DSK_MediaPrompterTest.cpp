// The removable-medium message box: its text, caption and kind, the answers, and the whole
// prompt asked from a worker while the medium's file is missing.
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_MediaResolver.h"
#include "dsk/dlg/DSK_MediaPrompter.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_Event.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_File.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace gui = pal::gui;

// Every box while alive, each answered with answer.
class Boxes_t {
public:
    explicit Boxes_t(std::int32_t answer)
        : answer(answer), previous_(gui::SetMessageBoxHandler([this](const gui::MessageBoxRequest_t& r) {
              requests.push_back(r);
              if (onBox) onBox();
              return this->answer;
          }))
    {
    }
    ~Boxes_t() { gui::SetMessageBoxHandler(previous_); }
    std::int32_t answer;
    std::function<void()> onBox;
    std::vector<gui::MessageBoxRequest_t> requests;

private:
    gui::MessageBoxHandler_t previous_;
};

TEST(DskMediaPrompter, AWarningOnTopWithTheRootPathInTheText)
{
    Boxes_t boxes(gui::kIdOk);
    dsk::MediaPrompter_t prompter;
    EXPECT_EQ(prompter.Prompt("Please insert the medium of %s.", "/media/user/MAPS"), gui::kIdOk);
    ASSERT_EQ(boxes.requests.size(), 1u);
    const gui::MessageBoxRequest_t& box = boxes.requests[0];
    EXPECT_EQ(box.text, "Please insert the medium of /media/user/MAPS.");
    EXPECT_EQ(box.caption, "Insert Medium");
    EXPECT_EQ(box.flags & gui::kMbTypeMask, gui::kMbOkCancel);
    EXPECT_EQ(box.flags & gui::kMbIconMask, gui::kMbIconWarning);
    EXPECT_TRUE(box.flags & gui::kMbTopmost);
    EXPECT_TRUE(box.flags & gui::kMbTaskModal);
}

TEST(DskMediaPrompter, TheRootPathTakesThePlaceOfEachPercentS)
{
    struct Case_t {
        const char* text;
        const char* root;
        const char* shown;
    } const cases[] = {
        {"Insert %s", "/mnt/cd", "Insert /mnt/cd"},
        {"%s or %s", "/mnt/cd", "/mnt/cd or /mnt/cd"},
        {"100%% of %s", "/mnt/cd", "100% of /mnt/cd"},
        {"No place", "/mnt/cd", "No place"},
        {"Trailing %", "/mnt/cd", "Trailing %"},
        {"%d stays", "/mnt/cd", "%d stays"},
        {"Insert %s", "/media/50%s", "Insert /media/50%s"},  // the path is not read again
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dsk::MediaPrompter_t::Format(c.text, c.root), c.shown);
    }
}

TEST(DskMediaPrompter, CancelMakesTheMediumUnavailable)
{
    Boxes_t boxes(gui::kIdCancel);
    dsk::MediaPrompter_t prompter;
    try {
        prompter.Prompt("Insert %s", "/mnt/cd");
        FAIL() << "no exception";
    } catch (const dsk::MediaUnavailable_t& e) {
        EXPECT_EQ(e.GetRootPath(), "/mnt/cd");
    }
    EXPECT_EQ(boxes.requests.size(), 1u);
    // The next image on the declined medium (one route reads several) is not asked for again;
    // another medium is.
    EXPECT_THROW(prompter.Prompt("Insert %s", "/mnt/cd"), dsk::MediaUnavailable_t);
    EXPECT_EQ(boxes.requests.size(), 1u);
    EXPECT_THROW(prompter.Prompt("Insert %s", "/media/stick"), dsk::MediaUnavailable_t);
    EXPECT_EQ(boxes.requests.size(), 2u);
}

// The whole prompt of a medium whose file is missing: a thread with a way to the user asks once
// and reads the file the user brought (a worker's box waits until no modal fence holds the
// user-interface thread); a plain worker, and the user-interface thread inside a fence, fail at
// once as on a fixed drive, with no box.
TEST(DskMediaPrompter, OnlyAThreadWithAWayToTheUserAsksForTheMedium)
{
    struct Case_t {
        const char* what;
        bool worker;
        bool way;     // the worker runs under a UserWayScope_t
        bool fenced;  // the user-interface thread holds a modal fence for a while
        bool asks;
    } const cases[] = {
        {"progress dialog's worker", true, true, false, true},
        {"progress dialog's worker, interface fenced for a while", true, true, true, true},
        {"plain worker", true, false, false, false},
        {"user-interface thread", false, false, false, true},
        {"user-interface thread inside a fence", false, false, true, false},
    };
    const dsk::DriveLocator_t previous =
        dsk::SetDriveLocator([](const std::string&) { return dsk::Drive_t{"/media/stick", true}; });
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir_t dir;
        const std::string path = dir / "maps.img";
        std::optional<gui::ModalFence_t> fence;
        if (c.fenced) fence.emplace();
        Boxes_t boxes(gui::kIdOk);
        bool fencedAtBox = false;
        boxes.onBox = [&] {
            fencedAtBox = gui::InModalFence();
            support::WriteFile(path, "map");
        };
        dsk::MediaPrompter_t prompter;
        dsk::MediaResolver_t resolver(path, "Insert %s", &prompter, nullptr);

        std::atomic<bool> done{false};
        std::string got(8, '\0');
        std::exception_ptr failure;
        const auto read = [&] {
            try {
                std::optional<gui::UserWayScope_t> way;
                if (c.way) way.emplace();
                resolver.Run([&] {
                    pal::File_t file(path, pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareRead);
                    got.resize(file.Read(&got[0], got.size()));
                });
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        };
        if (!c.worker) {
            read();
        } else {
            std::thread worker(read);
            const auto start = std::chrono::steady_clock::now();
            while (!done) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (fence && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200)) fence.reset();
            }
            worker.join();
        }
        fence.reset();
        if (c.asks) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(got, "map");
            ASSERT_EQ(boxes.requests.size(), 1u);
            EXPECT_EQ(boxes.requests[0].text, "Insert /media/stick");
            EXPECT_FALSE(fencedAtBox);
        } else {
            EXPECT_TRUE(boxes.requests.empty());
            ASSERT_TRUE(failure);
            EXPECT_THROW(std::rethrow_exception(failure), dsk::FileNotFound_t);
        }
    }
    dsk::SetDriveLocator(previous);
}


// A progress dialog's worker stopped while it asks for the medium (Cancel of the dialog, the
// program closing) ends with glo::Terminate_t, not as a refused medium: the user declined
// nothing, and the next question for that medium is asked.
TEST(DskMediaPrompter, AStoppedWorkerEndsAndDeclinesNothing)
{
    const dsk::DriveLocator_t previous =
        dsk::SetDriveLocator([](const std::string&) { return dsk::Drive_t{"/media/stick", true}; });
    support::TempDir_t dir;
    dsk::MediaPrompter_t prompter;
    dsk::MediaResolver_t resolver(dir / "maps.img", "Insert %s", &prompter, nullptr);
    pal::Event_t terminate(true, false);
    // The owner stops the worker while the box shows; the box then ends as Cancel.
    Boxes_t boxes(gui::kIdCancel);
    boxes.onBox = [&] { terminate.Set(); };
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        const gui::UserWayScope_t way(terminate);
        try {
            resolver.Run([&] { pal::File_t(dir / "maps.img", pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareRead); });
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), glo::Terminate_t);
    EXPECT_EQ(boxes.requests.size(), 1u);
    boxes.answer = gui::kIdOk;
    boxes.onBox = nullptr;
    EXPECT_EQ(prompter.Prompt("Insert %s", "/media/stick"), gui::kIdOk);
    EXPECT_EQ(boxes.requests.size(), 2u);
    dsk::SetDriveLocator(previous);
}

} // namespace
