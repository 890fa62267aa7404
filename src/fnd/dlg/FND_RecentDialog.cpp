#include "fnd/FND_RecentResults.h"
#include "fnd/dlg/FND_FindNameDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace fnd {

std::function<int(RecentDialog_t&)>& RecentDialog_t::Runner()
{
    static std::function<int(RecentDialog_t&)> runner = [](RecentDialog_t& d) { return d.exec(); };
    return runner;
}

RecentDialog_t::RecentDialog_t(FindMapView_t& view, Registry_t& settings, QWidget* parent)
    : FindDialogBase_t(view, settings, parent)
{
    setWindowTitle(tr("Recent Finds"));
    setObjectName("6203");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List(), 1);
    layout->addWidget(Buttons());
    KeepPosition("Recent");
    Reload();
    resize(480, 360);
}

void RecentDialog_t::Reload()
{
    // Nothing is shown on the map before the user picks a result.
    ShowResults(LoadRecentResults(settings_.recentResults, settings_.RecentLimit(), InstalledProducts()), false);
}

} // namespace fnd
