#ifndef APP_ROUTEAVOIDDIALOG_H
#define APP_ROUTEAVOIDDIALOG_H
// APP_RouteAvoidDialog.h - the dialog in which the user draws, names and removes the roads and
// areas route calculation avoids: a map of a product that takes avoidances (chosen in a combo
// box) with the pointer, the road-link picker and the area tool on a tool bar, and the list of
// avoidances below. The route preferences page owns one dialog object for its life: the edits
// made in the dialog are kept across its openings (also after Cancel) and written when the page
// is confirmed (SaveAndNotify). The store is read at the first opening only.

#include "app/routeedit/APP_RouteAvoidEdits.h"
#include "app/routeedit/APP_RouteAvoidList.h"
#include "app/routeedit/APP_RouteAvoidMapWindow.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;

namespace map {
class Window_t;
}

namespace app {

class RouteAvoidancesDialog_t;

// One opening of the dialog: its window with the map, the list and the tool bar.
class RouteAvoidancesWindow_t : public QDialog {
public:
    RouteAvoidancesWindow_t(RouteAvoidancesDialog_t& owner, const map::Window_t* mainMap, QWidget* parent);
    ~RouteAvoidancesWindow_t() override;

    RouteAvoidancesMapWindow_t& Map() noexcept { return *map_; }
    RouteAvoidancesListCtrl_t& List() noexcept { return *list_; }
    QComboBox& Products() noexcept { return *products_; }
    // The tool bar's commands by their ids (9337 new road, 9338 new start, 9339 new end, 9360
    // new area, 9340 properties, 9341 delete, 9342 zoom in, 9343 zoom out, 8707 pointer).
    QAction* Command(std::uint32_t id) const;
    // Enables and checks the commands from the map's tool and the selection.
    void UpdateCommands();
    // Shows the product of that id (nothing when it is shown already).
    void SwitchProduct(std::uint32_t productId);
    // False when the first product's maps could not be opened (the dialog then ends at once).
    bool IsUsable() const noexcept { return usable_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildToolBar(QWidget* bar);
    void RunCommand(std::uint32_t id);
    bool ShowProduct(const tdb::Product_t& product);

    RouteAvoidancesDialog_t& owner_;
    std::unique_ptr<pal::gui::Window_t> host_;
    std::unique_ptr<RouteAvoidancesMapWindow_t> map_;
    RouteAvoidancesListCtrl_t* list_ = nullptr;
    QComboBox* products_ = nullptr;
    std::map<std::uint32_t, QAction*> commands_;
    bool usable_ = true;
};

class RouteAvoidancesDialog_t {
public:
    // Over the program's store; keys gives the "RouteAvoidances" key (tests give their own).
    RouteAvoidancesDialog_t();
    RouteAvoidancesDialog_t(std::unique_ptr<RouteAvoidanceEdits_t> edits, std::function<const win::RegKey_t&()> key);
    ~RouteAvoidancesDialog_t();

    // Runs the dialog modally over the main map's product and view (when it takes avoidances;
    // else the first product that does). False when no product takes avoidances (a message says
    // so) or the dialog ended with Cancel.
    bool Run(const map::Window_t* mainMap, QWidget* parent);
    // Writes the edits when the dialog was ever opened, then makes the main map's overlay read
    // the store again. Registry failures throw win::RegError_t; the store then stays as it was.
    void SaveAndNotify();

    RouteAvoidanceEdits_t& Edits() noexcept { return *edits_; }
    RouteAvoidancesSelection_t& Selection() noexcept { return *selection_; }
    // Called with the dialog's window once it is shown (tests drive the dialog from it).
    std::function<void(RouteAvoidancesWindow_t&)> onShown;

private:
    friend class RouteAvoidancesWindow_t;
    std::unique_ptr<RouteAvoidanceEdits_t> edits_;
    std::unique_ptr<RouteAvoidancesSelection_t> selection_;
    std::function<const win::RegKey_t&()> key_;
};

// The installed products that take avoidances, in the product directory's order.
std::vector<const tdb::Product_t*> AvoidanceProducts();

} // namespace app

#endif
