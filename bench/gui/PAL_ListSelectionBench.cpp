// The selection of a report list of 100,000 rows, of both kinds (items and flat rows), read as
// the program's pages read it: the count of the selected rows, and a walk from one selected row
// to the next over all of them; beside the peer, what a Qt program asks of the same view's
// selection model (its selected rows, in one list). Two selections: every row (the user's
// "select all") and 1,000 rows apart (clicks with the control key held).
//
// Goal: a count and a walk of either selection under 10 ms on either kind, and no slower than
// the peer's list of the selected rows.

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"

#include <benchmark/benchmark.h>

#include <QItemSelectionModel>
#include <QTreeView>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace pal::gui;

namespace {

constexpr int kRows = 100000;
constexpr int kApart = 1000;  // the scattered selection: every 1,000th row

struct List_t {
    Window_t host;
    ListView_t list;
    explicit List_t(bool flat)
    {
        host.Create(nullptr, {0, 0, 600, 400}, kWsPopup);
        list.Create(host, {0, 0, 600, 400}, 900, false, flat);
        for (int c = 0; c < 3; ++c) list.InsertColumn(c, ListColumn_t{kLvcfmtLeft, 120, "C" + std::to_string(c), c, -1});
        std::vector<ListView_t::Row_t> rows(kRows);
        for (int r = 0; r < kRows; ++r) rows[static_cast<std::size_t>(r)] = {{"row " + std::to_string(r), "b", "c"}, -1, r};
        list.AppendItems(rows);
    }
    // Every row in one change of the selection, as the view's own "select all" does.
    void Select(bool all)
    {
        QItemSelectionModel* selection = list.View()->selectionModel();
        selection->clearSelection();
        const QAbstractItemModel* m = list.View()->model();
        if (all) selection->select(QItemSelection(m->index(0, 0), m->index(kRows - 1, 0)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else
            for (int r = 0; r < kRows; r += kApart) list.SetItemState(r, kLvisSelected, kLvisSelected);
    }
};

void StartGui()
{
    static bool started = false;
    if (started) return;
    started = true;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_list_selection";
    static char* argv[] = {name, nullptr};
    new Application_t(argc, argv);
}

List_t& ListOf(bool flat)
{
    StartGui();
    static std::unique_ptr<List_t> lists[2];
    std::unique_ptr<List_t>& list = lists[flat ? 1 : 0];
    if (!list) list = std::make_unique<List_t>(flat);
    return *list;
}

double Ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Arguments: the kind (0 items, 1 flat rows), the selection (0 every row, 1 rows apart).
void BM_CountAndWalk(benchmark::State& state)
{
    const bool flat = state.range(0) != 0, all = state.range(1) == 0;
    List_t& l = ListOf(flat);
    l.Select(all);
    const int expected = all ? kRows : kRows / kApart;
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        const int count = l.list.GetSelectedCount();
        int walked = 0;
        for (int r = l.list.GetNextItem(-1, kLvniSelected); r >= 0; r = l.list.GetNextItem(r, kLvniSelected)) ++walked;
        ours = Ms(t);
        t = std::chrono::steady_clock::now();
        const QModelIndexList rows = l.list.View()->selectionModel()->selectedRows();
        peer = Ms(t);
        if (count != expected || walked != expected || rows.size() != expected) state.SkipWithError("a selected row was missed");
        state.SetIterationTime(ours / 1000);
    }
    state.counters["ours_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["goal_ms"] = 10;
    state.SetLabel(ours < 10 && ours <= peer ? "goal met" : "GOAL NOT MET");
}

} // namespace

BENCHMARK(BM_CountAndWalk)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
