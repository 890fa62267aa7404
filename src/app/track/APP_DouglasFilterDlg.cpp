// APP_DouglasFilterDlg.cpp - the Douglas-Peucker run behind its progress dialog.
#include "app/track/APP_DouglasFilterDlg.h"

#include "app/shell/APP_Text.h"

#include "err/ERR_FatalDialog.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <cmath>

namespace app {

// Rounds the percentage half up and caps it at 99: 98.5 gives 99, and so does 100. A post goes out
// only when that number differs from the last one posted; shown_ starts at -1, so the first 0 is
// posted too.
void DouglasFilterProgress_t::OnChange()
{
    const int percent = std::min(99, static_cast<int>(std::floor(GetPercent() + 0.5)));
    if (percent == shown_) return;
    shown_ = percent;
    ++posts_;
    pal::gui::Window_t::Post(dialog_, kMsgPercent, static_cast<std::uint64_t>(percent));
}

DouglasFilterDlg_t::DouglasFilterDlg_t(const udb::Track_t& track, std::size_t fromIndex, std::size_t toIndex,
                                       std::uint32_t target, std::uint32_t delayMs)
    : tui::ProgressDlg_t(nullptr, delayMs, tui::kBarDeterminate, tui::kProgressTemplate,
                         std::make_unique<err::FatalDialog_t>()),
      working_(track), from_(fromIndex), to_(toIndex), target_(target)
{
}

// The worker was handed working_ and *progress_, so it has to end while both still exist. The call
// resolves to this class's StopWorker, even though the method is virtual.
DouglasFilterDlg_t::~DouglasFilterDlg_t() { StopWorker(); }

bool DouglasFilterDlg_t::OnInitDialog()
{
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    SetTitle(Text(kStrTitle));
    SetItemText(tui::kProgressText3, Text(kStrText));
    // Made here and not in the constructor because the posts need the id of an existing window. It
    // must also precede the worker, which receives it by reference.
    progress_ = std::make_unique<DouglasFilterProgress_t>(Id());
    // The id is captured by value, so the completion callback only posts a message and touches no
    // member of the dialog.
    const pal::gui::WindowId_t self = Id();
    // A cancelled run is thrown away by the caller: the worker need not keep what it erased.
    worker_ = std::make_unique<udb::SimplifyWorker_t>(
        working_, from_, to_, target_, *progress_, [self] { pal::gui::Window_t::Post(self, kMsgFinished); }, false);
    return result;
}

void DouglasFilterDlg_t::StopWorker()
{
    // Sets the worker's terminate event and waits for it: the track is untouched afterwards.
    worker_.reset();
    // Resetting an empty pointer does nothing, so Finish and the destructor may both come through
    // here.
    if (progress_) posts_ = progress_->Posts();
}

std::int64_t DouglasFilterDlg_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message == DouglasFilterProgress_t::kMsgPercent) {
        SetPos(static_cast<std::int32_t>(message.wParam));
        return 0;
    }
    if (message.message == kMsgFinished) {
        Finish();
        return 0;
    }
    return tui::ProgressDlg_t::OnMessage(message);
}

void DouglasFilterDlg_t::Finish()
{
    // A finished message may still be queued when the worker has been stopped; without a worker
    // there is nothing left to end.
    if (!worker_) return;
    bool done = false;
    // An exception from Join is shown to the user and leaves done false, so the dialog ends
    // without SetDone and the caller takes no result.
    try {
        done = worker_->Join();
    } catch (const std::exception& e) {
        pal::gui::MessageBox(Id(), e.what(), GetText(), pal::gui::kMbOk | pal::gui::kMbIconError);
    }
    // Stopped before End, so that nothing writes working_ any more when the caller calls
    // TakeResult.
    StopWorker();
    if (done) SetDone();
    End();
}

std::optional<std::pair<std::size_t, std::size_t>> SimplifyRange(std::size_t pointCount,
                                                                 const std::vector<std::size_t>& selectedRows,
                                                                 bool selectionOnly, std::uint32_t target)
{
    std::size_t first = 0, last = pointCount == 0 ? 0 : pointCount - 1;
    if (selectionOnly) {
        if (selectedRows.empty()) return std::nullopt;
        first = last = selectedRows.front();
        // Follows the rows while they are consecutive: 4, 5, 6, 9 stops at 6, so the run is 4 to 6
        // with 3 points, which a target of 2 may thin.
        for (std::size_t i = 1; i < selectedRows.size() && selectedRows[i] == last + 1; ++i) last = selectedRows[i];
        last = std::min(last, pointCount - 1);  // the list's end row stands for the last point
    }
    // The run's own length decides, not the selection's: a selection of two runs may be long
    // while its first run is short.
    const std::size_t count = pointCount == 0 ? 0 : last - first + 1;
    // Both ends of a run are kept, so with fewer than 3 points there is none to drop.
    if (count < 3 || target >= count) return std::nullopt;
    return std::make_pair(first, last);
}

bool SimplifyStoredTrack(udb::Database_t& database, const udb::TrackId_t& key, std::size_t from, std::size_t to,
                         std::uint32_t target)
{
    const auto stored = database.GetTracks().find(key);
    // The key must name a stored track, because the iterator is dereferenced on the next line.
    glo::Assert(stored != database.GetTracks().end(), "DouglasFilterDlg", __LINE__);
    DouglasFilterDlg_t dialog(stored->second, from, to, target);
    if (dialog.DoModal() != pal::gui::kIdOk) return false;
    database.UpdateTrack(key, dialog.TakeResult());
    database.EndTransaction();
    return true;
}

} // namespace app
