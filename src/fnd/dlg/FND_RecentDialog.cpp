#include "fnd/FND_RecentResults.h"
#include "fnd/dlg/FND_FindNameDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>

namespace fnd {

std::function<int(RecentDialog_t&)>& RecentDialog_t::Runner()
{
    static std::function<int(RecentDialog_t&)> runner = [](RecentDialog_t& d) { return d.exec(); };
    return runner;
}

RecentDialog_t::RecentDialog_t(FindMapView_t& view, Registry_t& settings, QWidget* parent)
    : QDialog(parent), view_(view), settings_(settings), list_(new QTreeWidget, view)
{
    setWindowTitle(tr("Recent Finds"));
    setObjectName("6203");
    auto* layout = new QVBoxLayout(this);
    QTreeWidget* list = list_.Widget();
    SetUpResultsList(list);
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    waypoint_ = AddWaypointButton(buttons, list_, results_, waypointAction_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &RecentDialog_t::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RecentDialog_t::reject);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelected(list_.Selected()); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { if (list_.Selected() >= 0) accept(); });
    results_ = LoadRecentResults(settings_.recentResults, settings_.RecentLimit(), InstalledProducts());
    list_.Fill(results_);
    resize(480, 360);
    view_.Remember();
}

void RecentDialog_t::SetWaypointAction(std::function<void(FindResult_t&)> action)
{
    waypointAction_ = std::move(action);
    waypoint_->setVisible(static_cast<bool>(waypointAction_));
}

void RecentDialog_t::OnSelected(int index)
{
    ok_->setEnabled(index >= 0 && index < static_cast<int>(results_.size()));
    waypoint_->setEnabled(ok_->isEnabled());
    if (ok_->isEnabled()) view_.Show(results_[static_cast<std::size_t>(index)]);
}

void RecentDialog_t::accept()
{
    const int index = list_.Selected();
    if (index < 0) return;
    FindResult_t result = results_[static_cast<std::size_t>(index)];
    AddRecentResult(settings_.recentResults, result, settings_.RecentLimit(), static_cast<std::int64_t>(std::time(nullptr)));
    chosen_ = std::move(result);
    QDialog::accept();
}

void RecentDialog_t::reject()
{
    chosen_.reset();
    view_.Restore();
    QDialog::reject();
}

} // namespace fnd
