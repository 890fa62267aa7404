// APP_RouteAvoidDialog.cpp - the avoidances dialog: its window, commands, product choice, and
// loading and saving the avoidances.

#include "APP_RouteAvoidDialog.h"

#include "APP_RouteAvoider.h"
#include "APP_RouteEditText.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Projector.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductDir.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace app {

namespace {

// Runs the avoidances dialog with two objects: an outer one that holds the edits, the selection
// and the way to the registry key, and a window built anew by each Run. The window ties a map, a
// list and a tool bar to those shared edits and that selection. A button goes through RunCommand,
// which changes the tool or the selection, and UpdateCommands then works out the button states
// from both. The window loads the avoidances if they are not loaded yet; writing them back is a
// separate call to SaveAndNotify, which Run does not make.
QString DialogText(std::uint32_t id) { return QString::fromStdString(RouteEditText(id)); }

// The two texts the map shows while it opens a product: its name, then the same with a tail.
std::pair<std::string, std::string> DialogProductTexts(const tdb::Product_t& product)
{
    const std::string first = Text(8924, {product.GetName()});
    return {first, first + Text(8927)};
}

// One tool bar button: the number RunCommand switches on, the number of its text, and whether it
// stays pressed while its tool is current.
struct DialogCommand_t {
    std::uint32_t id;
    std::uint32_t text;
    bool checkable;
};

// The buttons appear in this order. A new entry also needs a case in RunCommand and a line in
// UpdateCommands, whose at() throws for a number that is not in this table.
constexpr DialogCommand_t kDialogCommands[] = {
    {8707, kTextSelect, true},      {9337, kTextPickRoad, true},  {9338, kTextPickStart, true},
    {9339, kTextPickEnd, true},     {9360, kTextPickArea, true},  {9341, kTextDelete, false},
    {9340, kTextProperties, false}, {9342, kTextZoomIn, false},   {9343, kTextZoomOut, false},
};

const win::RegKey_t::KeyCreator_t kDialogCreate;

// The window's place and size, kept under the sub-key "Dialog" (a binary "Placement").
void DialogRestorePlacement(QWidget& window, const win::RegKey_t& avoidances)
{
    try {
        const win::RegKey_t key(avoidances, "Dialog", kDialogCreate);
        // A missing value or one of another type is passed over, and restoreGeometry leaves the
        // window as it is when it cannot use the bytes.
        if (const auto data = key.TryQueryValue("Placement"); data && data->type == pal::kRegBinary)
            window.restoreGeometry(QByteArray::fromStdString(data->bytes));
    } catch (const glo::Exception_t&) {
        // A place that cannot be read: the window opens where the desktop puts it.
    }
}

void DialogStorePlacement(const QWidget& window, const win::RegKey_t& avoidances) noexcept
{
    // The function is noexcept, so an exception that got out would end the program; hence the
    // catch of every type.
    try {
        const win::RegKey_t key(avoidances, "Dialog", kDialogCreate);
        const QByteArray bytes = window.saveGeometry();
        key.SetValue("Placement", pal::kRegBinary, bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
    } catch (...) {
        // Only the place is lost.
    }
}

} // namespace

std::vector<const tdb::Product_t*> AvoidanceProducts()
{
    std::vector<const tdb::Product_t*> products;
    try {
        // The loop variable is a reference, so the collected pointers lead to the directory's own
        // products and hold as long as it keeps them.
        for (const auto& entry : tdb::ProductDir_t::Instance())
            if (SupportsRouteAvoidances(entry.second)) products.push_back(&entry.second);
    } catch (const tdb::NoProductsInstalled_t&) {
        // No product at all: none takes avoidances.
    }
    return products;
}

// The order of the steps counts: the map exists before the list that refers to it, a product is
// shown before centre and zoom are set, and the buttons exist before the first UpdateCommands.
RouteAvoidancesWindow_t::RouteAvoidancesWindow_t(RouteAvoidancesDialog_t& owner, const map::Window_t* mainMap, QWidget* parent)
    : QDialog(parent), owner_(owner)
{
    const pal::gui::WaitCursor_t wait;
    setObjectName("RouteAvoidances");
    setWindowTitle(DialogText(kTextDialogTitle));
    setSizeGripEnabled(true);
    resize(900, 720);
    RouteAvoidanceEdits_t& edits = *owner_.edits_;
    map_ = std::make_unique<RouteAvoidancesMapWindow_t>(edits.Database(), edits.RoadProducts(), *owner_.selection_);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget;
    BuildToolBar(bar);
    layout->addWidget(bar);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(DialogText(kTextProductLabel)));
    products_ = new QComboBox;
    products_->setObjectName("Product");
    top->addWidget(products_, 1);
    layout->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical);
    auto* mapArea = new QWidget;
    mapArea->setMinimumSize(320, 240);
    auto* mapLayout = new QVBoxLayout(mapArea);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    // The map window is created inside this host, so the host must be there before Create and must
    // go after the map, as the destructor has it.
    host_ = std::make_unique<pal::gui::Window_t>();
    host_->Attach(mapArea);
    map_->Create(host_.get());
    mapLayout->addWidget(map_->GetWidget());
    split->addWidget(mapArea);
    list_ = new RouteAvoidancesListCtrl_t(edits.Database(), edits.RoadProducts(), *owner_.selection_, *map_);
    split->addWidget(list_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setSizes({480, 120});
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(DialogText(kTextHint));
    hint->setWordWrap(true);
    bottom->addWidget(hint, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // The first product: the main map's when it takes avoidances, with its centre and zoom.
    const std::vector<const tdb::Product_t*> products = AvoidanceProducts();
    // Run has already turned away an empty list; front() needs at least one product.
    glo::Assert(!products.empty(), "RouteAvoidancesDialog", 858);
    const tdb::Product_t* initial = products.front();
    std::optional<geo::Position_t> centre;
    std::optional<unsigned> zoom;
    if (mainMap && mainMap->HasProduct() && SupportsRouteAvoidances(mainMap->GetProduct())) {
        // The directory's own product is taken rather than the main map's, because the combo loop
        // below finds the initial entry by comparing pointers.
        if (const tdb::Product_t* same = tdb::ProductDir_t::Instance().FindProduct(mainMap->GetProduct().GetCode())) {
            initial = same;
            centre = mainMap->GetProjector().GetCenter();
            map::Window_t& main = const_cast<map::Window_t&>(*mainMap);
            // The level is counted from the other end of the table: of 20 levels, level 4 gives 20
            // - 1 - 4 = 15.
            zoom = main.GetScale().GetTable().GetLevelCount() - 1 - main.GetScale().GetLevel();
        }
    }
    for (const tdb::Product_t* product : products) {
        // The product code travels with the entry, since SwitchProduct and the search for the
        // former entry work with codes, not positions.
        products_->addItem(QString::fromStdString(product->GetName()), QVariant::fromValue(product->GetCode()));
        if (product == initial) products_->setCurrentIndex(products_->count() - 1);
    }
    // False when the product's medium is not available. The window is still built to its end, and
    // Run then gives it up without showing it.
    usable_ = ShowProduct(*initial);
    if (usable_) {
        if (centre) map_->SetCenter(*centre);
        if (zoom) map_->GetScale().SetZoomIndex(*zoom);
    }
    // The edits belong to the outer object and stay loaded between runs, so a later window shows
    // the changes made so far instead of reading the store again.
    if (!edits.IsLoaded()) {
        const win::RegKey_t& key = owner_.key_();
        edits.Load(OpenAreaAvoidancesKey(key), OpenRoadAvoidancesKey(key));
    }
    list_->Initialize();
    // Qt sends activated only for the user's choice, so the setCurrentIndex calls here and in
    // SwitchProduct do not start another switch.
    connect(products_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { SwitchProduct(products_->itemData(index).toUInt()); });
    map_->toolsChanged = [this] { UpdateCommands(); };
    UpdateCommands();
    // Coming after the resize above, a stored placement wins over the default size.
    DialogRestorePlacement(*this, owner_.key_());
    // finished comes for OK and for Escape alike, so the placement is kept however the dialog
    // ends.
    connect(this, &QDialog::finished, this, [this] { DialogStorePlacement(*this, owner_.key_()); });
}

RouteAvoidancesWindow_t::~RouteAvoidancesWindow_t()
{
    // The callback captures this window, so it goes first, lest the map call UpdateCommands during
    // the teardown. The list refers to the map and is deleted before it; left to its Qt parent, it
    // would go only after the map was gone.
    map_->toolsChanged = nullptr;
    delete list_;
    map_.reset();
    host_.reset();
}

void RouteAvoidancesWindow_t::BuildToolBar(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar;
    tools->setObjectName("AvoidanceTools");
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const DialogCommand_t& c : kDialogCommands) {
        QAction* action = tools->addAction(DialogText(c.text));
        action->setObjectName(QString("Command%1").arg(c.id));
        action->setCheckable(c.checkable);
        const std::uint32_t id = c.id;
        // triggered comes from a click, not from setChecked, so UpdateCommands can set the buttons
        // without running commands.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        commands_[c.id] = action;
    }
    layout->addWidget(tools);
}

QAction* RouteAvoidancesWindow_t::Command(std::uint32_t id) const
{
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void RouteAvoidancesWindow_t::RunCommand(std::uint32_t id)
{
    RouteAvoidancesSelection_t& selection = *owner_.selection_;
    switch (id) {
    case 8707: map_->UsePointer(); break;
    case 9337:
        // Picker 0 picks a road, 1 a new start and 2 a new end. Choosing the tool that is already
        // current goes back to the pointer.
        if (map_->IsPickerCurrent(0)) {
            map_->UsePointer();
        } else {
            // A new road or area starts with nothing selected, whereas 9338 and 9339 move an end
            // of the selected road and so keep the selection.
            selection.Clear();
            map_->StartRoadPicking();
        }
        break;
    case 9338:
    case 9339:
        if (map_->IsPickerCurrent(id == 9338 ? 1 : 2))
            map_->UsePointer();
        else if (selection.GetRoad())
            id == 9338 ? map_->PickNewStart() : map_->PickNewEnd();
        break;
    case 9360:
        if (map_->IsAreaToolCurrent()) {
            map_->UsePointer();
        } else {
            selection.Clear();
            map_->UseAreaTool();
        }
        break;
    case 9340:
        // Any tool still in use is put away before the properties come up.
        map_->UsePointer();
        if (!selection.IsEmpty()) list_->ShowProperties();
        break;
    case 9341:
        if (!selection.IsEmpty()) list_->DeleteSelected();
        break;
    case 9342: map_->ZoomIn(); break;
    case 9343: map_->ZoomOut(); break;
    default: break;
    }
    // Qt has already flipped a checkable button on the click. Clicking the pointer while it is
    // current would leave it unpressed; this presses it again.
    UpdateCommands();
}

// Keeps no state of its own. While a new start is being picked, for example, 9338 is pressed and
// both 9337 and 9360 are disabled, so neither can clear the selected road halfway.
void RouteAvoidancesWindow_t::UpdateCommands()
{
    const RouteAvoidancesSelection_t& selection = *owner_.selection_;
    const bool picking = map_->IsPickerCurrent(0) || map_->IsPickerCurrent(1) || map_->IsPickerCurrent(2);
    const bool changingEnd = map_->IsPickerCurrent(1) || map_->IsPickerCurrent(2);
    const bool road = selection.GetRoad() != nullptr;
    const auto set = [this](std::uint32_t id, bool enabled, bool checked) {
        commands_.at(id)->setEnabled(enabled);
        if (commands_.at(id)->isCheckable()) commands_.at(id)->setChecked(checked);
    };
    set(8707, true, map_->GetTool() == &map_->Pointer());
    set(9337, !changingEnd && !map_->IsAreaToolCurrent(), map_->IsPickerCurrent(0));
    set(9338, road, map_->IsPickerCurrent(1));
    set(9339, road, map_->IsPickerCurrent(2));
    set(9360, !picking, map_->IsAreaToolCurrent());
    set(9340, !selection.IsEmpty(), false);
    set(9341, !selection.IsEmpty(), false);
}

bool RouteAvoidancesWindow_t::ShowProduct(const tdb::Product_t& product)
{
    const auto texts = DialogProductTexts(product);
    try {
        map_->ChangeProduct(product, texts.first, texts.second);
    } catch (const dsk::MediaUnavailable_t&) {
        return false;
    }
    // Reached only once the map has taken the product, so after a failed change the edits stay
    // with the former one. Other exceptions than the one caught go on to the caller.
    owner_.edits_->SetCurrentProduct(product.GetCode());
    return true;
}

void RouteAvoidancesWindow_t::SwitchProduct(std::uint32_t productId)
{
    // Choosing the product already shown does nothing, so the selection survives it.
    if (map_->HasProduct() && map_->GetProduct().GetCode() == productId) return;
    const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(productId);
    // Noted before the attempt, because the combo already shows the new choice and may have to be
    // set back.
    const std::uint32_t before = map_->ShownProduct();
    bool shown = false;
    try {
        // A code the directory does not know gives null and counts as not shown, like an
        // unavailable medium.
        shown = product != nullptr && ShowProduct(*product);
    } catch (const glo::LocaleDoesNotExist_t&) {
        // A product in a language this system lacks: the map stays as it was.
    }
    if (!shown) {
        // The map stays as it was: so does the combo.
        const int index = products_->findData(QVariant::fromValue(before));
        if (index >= 0) products_->setCurrentIndex(index);
        return;
    }
    // The list is refilled before the selection goes, so whoever hears SelectionCleared meets the
    // new product's list.
    list_->Fill();
    owner_.selection_->Clear();
    UpdateCommands();
}

void RouteAvoidancesWindow_t::keyPressEvent(QKeyEvent* event)
{
    // True means there was an action to cancel, and the key is used up. With nothing to cancel,
    // Escape goes on to QDialog, which closes the window.
    if (event->key() == Qt::Key_Escape && map_->CancelToolAction()) {
        UpdateCommands();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the dialog object

RouteAvoidancesDialog_t::RouteAvoidancesDialog_t()
    : RouteAvoidancesDialog_t(std::make_unique<RouteAvoidanceEdits_t>(),
                              []() -> const win::RegKey_t& { return GetRouteAvoidancesKey(); })
{
}

// The key comes from a function called at each use, so building the object does not fetch it yet.
RouteAvoidancesDialog_t::RouteAvoidancesDialog_t(std::unique_ptr<RouteAvoidanceEdits_t> edits,
                                                 std::function<const win::RegKey_t&()> key)
    : edits_(std::move(edits)), key_(std::move(key))
{
    // The selection listens to the edits' database and calls it again from its destructor, so the
    // edits have to be destroyed after the selection.
    selection_ = std::make_unique<RouteAvoidancesSelection_t>(edits_->Database());
}

RouteAvoidancesDialog_t::~RouteAvoidancesDialog_t() = default;

bool RouteAvoidancesDialog_t::Run(const map::Window_t* mainMap, QWidget* parent)
{
    if (AvoidanceProducts().empty()) {
        QMessageBox::information(parent, DialogText(kTextDialogTitle), DialogText(kTextNoProduct));
        return false;
    }
    RouteAvoidancesWindow_t window(*this, mainMap, parent);
    if (!window.IsUsable()) return false;
    // The zero timer fires once the event loop of exec runs, so onShown gets a window that is
    // already up. With the window as context, the call is dropped if the window goes first.
    if (onShown) QTimer::singleShot(0, &window, [this, &window] { onShown(window); });
    // Only tells whether OK closed the window; on either way out, nothing is saved or undone here.
    return window.exec() == QDialog::Accepted;
}

void RouteAvoidancesDialog_t::SaveAndNotify()
{
    // Edits that were never loaded, as before the first window, hold nothing from the store and
    // must not be written over it.
    if (!edits_->IsLoaded()) return;
    const pal::gui::WaitCursor_t wait;
    const win::RegKey_t& key = key_();
    edits_->SaveChanges(OpenAreaAvoidancesKey(key), OpenRoadAvoidancesKey(key));
    // Comes after the save, so that the overlay reloads what has just been stored.
    AvoidanceOverlay_t::Instance().Reload();
}

} // namespace app
