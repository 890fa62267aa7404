// APP_WaypointListBench.cpp - the user-data views over 10,000 waypoints: the waypoints page's list
// (the fill, a sort by each column, the refill after a transaction of 1,000 changes and the
// first-letter jump) beside the way most Qt programs list such data (QStandardItemModel under a
// QSortFilterProxyModel in a QTreeView), both in the same run over the same rows, shown offscreen;
// the waypoint dialog over 1,000 waypoints (open, one field committed); copy and paste of all
// waypoints; a merge of them with 1,000 clashes answered "yes to all".
//
// Goals: fill under 100 ms, each sort under 30 ms, refill under 100 ms, jump under 1 ms (and at
// least as fast as the peer); the dialog opens under 100 ms and commits under 50 ms; copy and
// paste under 100 ms; the merge under 1 s, recalculating only the routes through a clash.

#include "afx/AFX_Clipboard.h"
#include "app/data/APP_ListCtrlWaypoints.h"
#include "app/data/APP_WaypointDialog.h"
#include "app/data/APP_WptVector.h"
#include "app/shell/APP_MergeDatabase.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_SelectionEdit.h"
#include "map/MAP_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kWaypoints = 10000;
constexpr int kChanged = 1000;

void StartGui()
{
    static bool started = false;
    if (started) return;
    started = true;
    char pattern[] = "/tmp/velmor-bench-wptlist-XXXXXX";
    ::setenv("VELMOR_REGISTRY_DIR", ::mkdtemp(pattern), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_waypoint_list";
    static char* argv[] = {name, nullptr};
    new pal::gui::Application_t(argc, argv);
    app::MapSettings().elevationUnits.Set(1);
}

udb::Database_t& Database()
{
    static udb::Database_t db(udb::Name_t("WPT"), 10);
    static bool filled = false;
    if (!filled) {
        filled = true;
        std::mt19937 random(44);
        std::uniform_real_distribution<double> lat(46.0, 48.0), lon(8.0, 11.0), height(0, 3000);
        for (int i = 0; i < kWaypoints; ++i) {
            udb::Waypoint_t w;
            w.position.SetLatitudeDegrees(lat(random));
            w.position.SetLongitudeDegrees(lon(random));
            if (i % 3 != 0) w.position.SetElevation(height(random));
            if (i % 4 == 0) w.depth = height(random) / 100;
            if (i % 5 == 0) w.proximity = height(random);
            if (i % 7 == 0) w.temperature = height(random) / 150;
            w.displayMode = static_cast<udb::DisplayMode_t>(i % 3);
            w.comment = "comment " + std::to_string((i * 7919) % kWaypoints);
            w.time.Assign(glo::Time_t::FromSeconds(1000000000 + (i * 104729) % 100000000));
            const char first = static_cast<char>('A' + (i * 31) % 26);
            db.InsertWaypoint(udb::WaypointId_t(udb::Name_t(std::string(1, first) + "WPT" + std::to_string(i))), w);
        }
        db.EndTransaction();
    }
    return db;
}

double Ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}


// Ours: the page's rows put into a list of flat rows, as the waypoints page and the pick dialog
// list them.
struct OurList_t {
    pal::gui::Window_t parent;
    pal::gui::ListView_t list;
    app::ListCtrlWaypoints_t rows{false};
    OurList_t()
    {
        parent.Create(nullptr, {0, 0, 900, 400}, pal::gui::kWsPopup);
        list.Create(parent, {0, 0, 900, 400}, 8754, false, true);
        for (int c = 0; c < app::ListCtrlWaypoints_t::kColumns; ++c) list.InsertColumn(c, pal::gui::ListColumn_t{});
        rows.Attach(list);
        parent.Show(true);
    }
    void Fill()
    {
        rows.Fill(list, Database(), nullptr);
        rows.RestoreScroll();
        QApplication::processEvents();
    }
    void Sort(int column)
    {
        rows.SortBy(column);
        rows.Reorder(list);
        rows.RestoreScroll();
        QApplication::processEvents();
    }
};

// The peer: one item per cell with a sort value where the text does not sort.
struct PeerList_t {
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QTreeView view;
    PeerList_t()
    {
        proxy.setSourceModel(&model);
        proxy.setSortRole(Qt::UserRole + 1);
        view.setModel(&proxy);
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.resize(900, 400);
        view.show();
    }
    void Fill()
    {
        model.clear();
        model.setColumnCount(app::ListCtrlWaypoints_t::kColumns);
        for (const auto& [key, w] : Database().GetWaypoints()) {
            const auto texts = app::WaypointColumnTexts(key, w);
            QList<QStandardItem*> row;
            for (int c = 0; c < app::ListCtrlWaypoints_t::kColumns; ++c) {
                auto* item = new QStandardItem(QString::fromStdString(texts[static_cast<std::size_t>(c)]));
                QVariant sortValue = item->text();
                switch (c) {
                case 3: sortValue = w.position.GetLatitude(); break;
                case 4: sortValue = w.position.GetElevation().IsSet() ? w.position.GetElevation().Get() : -1e300; break;
                case 5: sortValue = w.depth.IsSet() ? w.depth.Get() : -1e300; break;
                case 6: sortValue = w.proximity.IsSet() ? w.proximity.Get() : -1e300; break;
                case 7: sortValue = w.temperature.IsSet() ? w.temperature.Get() : -1e300; break;
                case 9: sortValue = w.time.IsSet() ? w.time.Get().GetSeconds() : 0; break;
                default: break;
                }
                item->setData(sortValue, Qt::UserRole + 1);
                row.append(item);
            }
            model.appendRow(row);
        }
        QApplication::processEvents();
    }
};

void ChangeSome()
{
    udb::Database_t& db = Database();
    int n = 0;
    for (const auto& [key, w] : db.GetWaypoints()) {
        if (n++ % (kWaypoints / kChanged) != 0) continue;
        udb::Waypoint_t copy = w;
        copy.comment += "+";
        db.UpdateWaypoint(key, copy);
    }
    db.EndTransaction();
}

void Report(benchmark::State& state, double ours, double peer, double goal)
{
    state.counters["ours_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["goal_ms"] = goal;
    state.SetLabel(ours < goal && ours <= peer ? "goal met" : "GOAL NOT MET");
}

// Times one step of ours and the same step of the peer, and reports both beside the goal.
template <class Ours, class Peer>
void Race(benchmark::State& state, double goal, Ours&& ours, Peer&& peer)
{
    // Each side starts with no work of the other's left in the event queue.
    QApplication::processEvents();
    auto t = std::chrono::steady_clock::now();
    ours();
    const double a = Ms(t);
    QApplication::processEvents();
    t = std::chrono::steady_clock::now();
    peer();
    const double b = Ms(t);
    state.SetIterationTime(a / 1000);
    Report(state, a, b, goal);
}

void BM_Fill(benchmark::State& state)
{
    StartGui();
    Database();
    for (auto _ : state) {
        OurList_t ours;
        PeerList_t peer;
        Race(state, 100, [&] { ours.Fill(); }, [&] { peer.Fill(); });
    }
}

// The part of the fill that builds the rows from the database (no goal of its own); their texts
// are made when the list first asks for them, for the rows it draws.
void BM_RowTexts(benchmark::State& state)
{
    StartGui();
    for (auto _ : state) {
        // New rows each time: a build takes over the texts of the rows it made before.
        app::ListCtrlWaypoints_t rows(false);
        const auto t = std::chrono::steady_clock::now();
        rows.Build(Database(), nullptr);
        state.SetIterationTime(Ms(t) / 1000);
    }
}

void BM_Sort(benchmark::State& state)
{
    StartGui();
    const int column = static_cast<int>(state.range(0));
    OurList_t ours;
    PeerList_t peer;
    ours.Fill();
    peer.Fill();
    for (auto _ : state)
        Race(state, 30, [&] { ours.Sort(column); }, [&] {
            const bool again = peer.proxy.sortColumn() == column && peer.proxy.sortOrder() == Qt::AscendingOrder;
            peer.proxy.sort(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
            QApplication::processEvents();
        });
}

void BM_Refill(benchmark::State& state)
{
    StartGui();
    OurList_t ours;
    PeerList_t peer;
    ours.Fill();
    peer.Fill();
    for (auto _ : state) {
        ChangeSome();
        Race(state, 100, [&] { ours.Fill(); }, [&] { peer.Fill(); });
    }
}

void BM_Jump(benchmark::State& state)
{
    StartGui();
    OurList_t ours;
    PeerList_t peer;
    ours.Fill();
    peer.Fill();
    int letter = 0;
    for (auto _ : state) {
        const QString typed(QChar('A' + letter++ % 26));
        Race(state, 1, [&] { ours.rows.SelectOnly(ours.rows.FindByLetter(typed)); }, [&] { peer.view.keyboardSearch(typed); });
    }
}

void ReportGoal(benchmark::State& state, double ms, double goal)
{
    state.counters["ours_ms"] = ms;
    state.counters["goal_ms"] = goal;
    state.SetLabel(ms < goal ? "goal met" : "GOAL NOT MET");
}

void BM_DialogOverThousand(benchmark::State& state)
{
    StartGui();
    udb::Database_t& db = Database();
    udb::WaypointIdSet_t keys;
    // 1,000 waypoints that all have an altitude (different ones), so that the field is open.
    for (const auto& [key, w] : db.GetWaypoints())
        if (keys.size() < 1000 && w.position.GetElevation().IsSet()) keys.insert(key);
    const bool commit = state.range(0) != 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        app::WaypointDialog_t dialog(db, keys);
        dialog.CreateModeless();
        QApplication::processEvents();
        double ms = Ms(t);
        if (commit) {
            // The typed value, then the commit its change makes while the field has the focus.
            auto* altitude = qobject_cast<QLineEdit*>(dialog.Item(app::WaypointDialog_t::kAltitude)->GetWidget());
            altitude->setText(QString::number(1000 + state.iterations()));
            t = std::chrono::steady_clock::now();
            dialog.ValidateControl(app::WaypointDialog_t::kAltitude);
            ms = Ms(t);
            const glo::Optional_t<double> stored = db.GetWaypoints().at(*keys.rbegin()).position.GetElevation();
            if (!stored.IsSet() || stored.Get() != 1000.0 + static_cast<double>(state.iterations()))
                state.SkipWithError("the change was not committed");
        }
        state.SetIterationTime(ms / 1000);
        ReportGoal(state, ms, commit ? 50 : 100);
        dialog.Destroy();
    }
}

void BM_CopyPaste(benchmark::State& state)
{
    StartGui();
    udb::Database_t& db = Database();
    app::WptVector_t keys;
    for (const auto& [key, w] : db.GetWaypoints()) keys.push_back(key);
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        {
            afx::OClipboard_t out;
            app::CopyWaypointsToClipboard(out, keys, db);
        }
        udb::Database_t into(udb::Name_t("WPT"), 10);
        app::WptVector_t pasted;
        app::PasteWaypointsFromClipboard(afx::IClipboard_t(), pasted, into);
        into.EndTransaction();
        const double ms = Ms(t);
        state.SetIterationTime(ms / 1000);
        ReportGoal(state, ms, 100);
        if (pasted.size() != keys.size()) state.SkipWithError("the paste lost waypoints");
    }
}

void BM_MergeWithClashes(benchmark::State& state)
{
    StartGui();
    const udb::Database_t& source = Database();
    for (auto _ : state) {
        // The document holds every tenth waypoint with another comment, and a route through each
        // of 100 of them; the rest of the source is new.
        udb::Database_t document(udb::Name_t("WPT"), 10);
        int n = 0;
        std::vector<udb::WaypointId_t> clashes;
        for (const auto& [key, w] : source.GetWaypoints()) {
            if (n++ % 10 != 0) continue;
            udb::Waypoint_t other = w;
            other.comment = "the document's own";
            document.InsertWaypoint(key, other);
            clashes.push_back(key);
        }
        for (std::size_t r = 0; r + 1 < clashes.size() && r < 200; r += 2) {
            udb::Route_t route;
            route.points.emplace_back(clashes[r], udb::Path_t(clashes[r], clashes[r + 1], document));
            route.points.emplace_back(clashes[r + 1], udb::Path_t());
            route.UpdateBox();
            udb::RouteId_t key(udb::Name_t("R" + std::to_string(r)));
            document.InsertRoute(key, route);
        }
        document.EndTransaction();
        std::size_t recalculated = 0;
        app::MergeQuestions_t questions;
        questions.ask = [](const std::string&, const std::string&) { return static_cast<int>(app::MergeQuestions_t::kYesToAll); };
        // The route calculation itself (no map product here: straight legs).
        questions.recalculate = [&recalculated](udb::Route_t& route, udb::Database_t& db) {
            app::RecalculateRouteCopy(route, db);
            ++recalculated;
        };
        const auto t = std::chrono::steady_clock::now();
        const app::MergeAnswers_t answers = app::MergeDatabase(source, document, questions);
        document.EndTransaction();
        const double ms = Ms(t);
        state.SetIterationTime(ms / 1000);
        state.counters["clashes"] = static_cast<double>(answers.waypointsReplaced);
        state.counters["routes_recalculated"] = static_cast<double>(recalculated);
        ReportGoal(state, ms, 1000);
    }
}

} // namespace

BENCHMARK(BM_DialogOverThousand)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPaste)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeWithClashes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowTexts)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(0, 9)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refill)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jump)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
