#ifndef APP_DOUGLASFILTERDLG_H
#define APP_DOUGLASFILTERDLG_H
// APP_DouglasFilterDlg.h - thinning a track (or a run of its points) to a number of points by
// Douglas-Peucker, as the user starts it: the modal progress dialog over the user data's own
// reduction worker, with Cancel. The worker's progress reaches the dialog once per whole percent
// and never shows 100 %; the dialog closes when the worker is done. The worker reduces a copy of
// the caller's track, which it never writes: windows may read (and draw) that track meanwhile,
// and a cancelled or failed run leaves it as it was. The result is taken after the dialog ends.

#include "tui/TUI_ProgressDlg.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Simplify.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace app {

// The progress of a run: a post to the dialog whenever the rounded percentage (at most 99)
// changes, so a long run costs at most 100 round trips.
class DouglasFilterProgress_t : public thr::Progress_t {
public:
    static constexpr std::uint32_t kMsgPercent = pal::gui::kMsgApp + 0x40;
    explicit DouglasFilterProgress_t(pal::gui::WindowId_t dialog) : thr::Progress_t(100), dialog_(dialog) {}
    std::uint32_t Posts() const noexcept { return posts_.load(); }

protected:
    void OnChange() override;

private:
    pal::gui::WindowId_t dialog_;
    int shown_ = -1;
    std::atomic<std::uint32_t> posts_{0};
};

class DouglasFilterDlg_t : public tui::ProgressDlg_t {
public:
    static constexpr std::uint32_t kMsgFinished = pal::gui::kMsgApp + 0x41;
    enum : std::uint32_t { kStrTitle = 9148, kStrText = 9149 };

    // Reduces the points from index to index (both kept) of a copy of the track to at most target.
    DouglasFilterDlg_t(const udb::Track_t& track, std::size_t fromIndex, std::size_t toIndex, std::uint32_t target,
                       std::uint32_t delayMs = 0);
    ~DouglasFilterDlg_t() override;

    // The reduced track, once the dialog ended with OK.
    udb::Track_t TakeResult() { return std::move(working_); }

    std::uint32_t ProgressPosts() const { return progress_ ? progress_->Posts() : posts_; }

protected:
    bool OnInitDialog() override;
    void StopWorker() override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;

private:
    void Finish();

    udb::Track_t working_;
    std::size_t from_, to_;
    std::uint32_t target_;
    std::unique_ptr<DouglasFilterProgress_t> progress_;
    std::unique_ptr<udb::SimplifyWorker_t> worker_;
    std::uint32_t posts_ = 0;
};

// The points a run reduces: the whole track, or the first run of consecutive selected rows
// (sorted indices); nothing when the run holds fewer than 3 points or the target is not below
// its count.
std::optional<std::pair<std::size_t, std::size_t>> SimplifyRange(std::size_t pointCount,
                                                                 const std::vector<std::size_t>& selectedRows,
                                                                 bool selectionOnly, std::uint32_t target);

// Runs the reduction of [from, to] on a working copy of the stored track and writes the result
// back as one change: true when it was written, false when nothing was to do or the user
// cancelled (the stored track is then as it was).
bool SimplifyStoredTrack(udb::Database_t& database, const udb::TrackId_t& key, std::size_t from, std::size_t to,
                         std::uint32_t target);

} // namespace app

#endif
