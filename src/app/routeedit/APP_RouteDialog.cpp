// APP_RouteDialog.cpp - the route dialog: its name, link and map buttons, the sheet with the stops
// page, OK and Cancel. The stops page is APP_RouteStopsPage.cpp.

#include "app/routeedit/APP_RouteDialog.h"

#include "app/route/APP_AutoRouter.h"
#include "app/routeedit/APP_RouteEditText.h"
#include "app/shell/APP_Document.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "utl/UTL_Saver.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Runs the modal dialog that edits one route, from building its controls to storing or undoing the
// work. Edits reach the database while the dialog is open, and the edited route reports each
// change through its changed callback, which refreshes the controls and redraws the main map. OK
// and Navigate both go through Finish, which may refuse and leave the dialog open, while Cancel
// has the stops page undo its edits. Hooks and the pointer to the open dialog are function-local
// statics, shared by the whole program. That pointer must be cleared before the last redraw,
// because the map entry point reads the edited route through it.
RouteDialog_t::DirectionsPageFactory_t& DirectionsFactory()
{
    static RouteDialog_t::DirectionsPageFactory_t factory;
    return factory;
}

RouteDialog_t::ProfileHook_t& Profile()
{
    static RouteDialog_t::ProfileHook_t hook;
    return hook;
}

// The one open route dialog.
RouteDialog_t*& OpenDialog()
{
    // Not owned. The constructor sets it; Finish, reject and the destructor clear it.
    static RouteDialog_t* open = nullptr;
    return open;
}

QString Q(std::uint32_t id) { return QString::fromStdString(RouteEditText(id)); }

// Cuts white space at the end only: "Home  " gives "Home", while leading blanks stay. A name of
// nothing but blanks becomes empty, which CommitName refuses.
std::string Trimmed(const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t.toStdString();
}

} // namespace

// The factory is read once, while a dialog builds its controls, so setting it does not change a
// dialog that is already open.
void RouteDialog_t::SetDirectionsPageFactory(DirectionsPageFactory_t factory) { DirectionsFactory() = std::move(factory); }
void RouteDialog_t::SetProfileHook(ProfileHook_t hook) { Profile() = std::move(hook); }

namespace {

RouteDialog_t::ProfileOfferedHook_t& ProfileOfferedHeld()
{
    static RouteDialog_t::ProfileOfferedHook_t hook;
    return hook;
}

} // namespace

void RouteDialog_t::SetProfileOfferedHook(ProfileOfferedHook_t hook) { ProfileOfferedHeld() = std::move(hook); }

// Without a profile hook, or with fewer than two points, the answer is no and the second hook is
// not asked. A two-point route with only the profile hook set gives true.
bool RouteDialog_t::ProfileOffered(const udb::Route_t& route, const udb::Database_t& database)
{
    if (!Profile() || route.points.size() < 2) return false;
    const ProfileOfferedHook_t& offered = ProfileOfferedHeld();
    return !offered || offered(route, database);
}
const RouteDialog_t::ProfileHook_t& RouteDialog_t::ProfileHook() { return Profile(); }

bool RouteDialog_t::IsAnyOpen() { return OpenDialog() != nullptr; }

// The reference points into the open dialog and dies with it. Ask IsAnyOpen first, since having no
// dialog is an assertion failure.
const udb::Route_t& RouteDialog_t::GetEditedRoute()
{
    glo::Assert(OpenDialog() != nullptr, "RouteDialog", __LINE__);
    return OpenDialog()->edited_.route;
}

RouteDialog_t::RouteDialog_t(udb::Database_t& database, const udb::RouteId_t& key, bool fromSelection,
                             MapWindow_t* mainMap, QWidget* parent)
    : QDialog(parent), database_(database), mainMap_(mainMap), edited_(database, key),
      savedView_(MapViewSnapshot_t::Take(mainMap)), initialLink_(edited_.route.link), fromSelection_(fromSelection)
{
    setWindowTitle(Q(kTextRouteTitle));
    setSizeGripEnabled(true);
    const bool routable = mainMap_ != nullptr && mainMap_->HasProduct() && mainMap_->GetProduct().GetRoutingFlag() != 0;
    BuildControls(routable);
    // Set only after the controls exist, because both calls work on them. UpdateControls also
    // returns early until ready_ is true.
    edited_.changed = [this] {
        UpdateControls();
        RepaintMap();
    };
    OpenDialog() = this;
    ready_ = true;
    UpdateControls();
    RepaintMap();
    // Comes last, so that the stops it adds find finished controls and a connected changed
    // callback.
    if (fromSelection_) stopsPage_->AddSelectedWaypoints();
}

RouteDialog_t::~RouteDialog_t()
{
    // The callbacks are cut and ready_ is cleared first, so nothing that happens while the pages
    // are torn down can reach half-destroyed controls.
    edited_.changed = nullptr;
    directionsHooks_ = {};
    ready_ = false;
    if (OpenDialog() == this) OpenDialog() = nullptr;
    // The pages use the edited route and the database: they go before this dialog's members.
    QObject::disconnect(sheet_, nullptr, this, nullptr);
    // The stops page is a child of the sheet and is deleted with it, so its pointer is only
    // cleared afterwards.
    delete sheet_;
    sheet_ = nullptr;
    stopsPage_ = nullptr;
}

void RouteDialog_t::BuildControls(bool routable)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    autoName_ = new QCheckBox(Q(kTextAutoName), this);
    top->addWidget(new QLabel(Q(kTextRouteName), this), 0, 0);
    top->addWidget(name_, 0, 1);
    top->addWidget(autoName_, 1, 1);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setObjectName("ok");
    cancel->setObjectName("cancel");
    ok->setDefault(true);
    // On a map without routing navigate_ stays null, so other code has to test it before use.
    if (routable) {
        navigate_ = new QPushButton(Q(kTextNavigate), this);
        top->addWidget(navigate_, 0, 2);
        connect(navigate_, &QPushButton::clicked, this, [this] { OnNavigate(); });
    }
    top->addWidget(ok, 0, 3);
    top->addWidget(cancel, 1, 3);
    layout->addLayout(top);

    sheet_ = new QTabWidget(this);
    stopsPage_ = new RouteStopsPage_t(*this, sheet_);
    sheet_->addTab(stopsPage_, Q(kTextStops));
    // The factory runs before this dialog is registered as the open one, so it must take the route
    // from the dialog it is given and not from GetEditedRoute.
    if (DirectionsFactory())
        if (QWidget* page = DirectionsFactory()(*this, sheet_)) sheet_->addTab(page, Q(kTextDirections));
    layout->addWidget(sheet_, 1);

    auto* bottom = new QHBoxLayout;
    showOnMap_ = new QCheckBox(Q(kTextShowOnMap), this);
    showRoute_ = new QPushButton(Q(kTextShowRoute), this);
    link_ = new QLineEdit(QString::fromStdString(edited_.route.link), this);
    link_->setObjectName("link");
    bottom->addWidget(showOnMap_);
    bottom->addWidget(new QLabel(Q(kTextLink), this));
    bottom->addWidget(link_, 1);
    bottom->addWidget(showRoute_);
    layout->addLayout(bottom);
    resize(480, 520);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(autoName_, &QCheckBox::toggled, this, [this](bool on) { OnAutoName(on); });
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        // Qt sends editingFinished for Enter as well as for loss of focus. Enter leaves the focus
        // in the edit and is passed over here; the name is then taken when Finish commits it.
        if (!autoName_->isChecked() && name_->hasFocus() == false) CommitName();
    });
    connect(showOnMap_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        if (sheet_->currentWidget() == stopsPage_) stopsPage_->ShowSelectedOnMap();
        else if (directionsHooks_.showOnMap) directionsHooks_.showOnMap();
        mapMoved_ = true;
    });
    connect(showRoute_, &QPushButton::clicked, this, [this] { ShowRoute(); });
    // Connected after the tabs are added, so filling the sheet does not trigger it. Going from tab
    // 0 to tab 1 calculates the pending legs first; if that is cancelled, the sheet returns to tab
    // 0, and the nested signal with index 0 does nothing.
    connect(sheet_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0 && !stopsPage_->CalculatePending()) sheet_->setCurrentIndex(0);
    });
}

void RouteDialog_t::UpdateControls()
{
    if (!ready_) return;
    const bool isNew = edited_.IsNew();
    // Without the blocker, setChecked would emit toggled, and OnAutoName would change the key and
    // call this method again.
    const QSignalBlocker block(autoName_);
    autoName_->setEnabled(!isNew);
    // A new route has no name yet: it shows a ticked, disabled box and an empty, read-only name.
    const bool automatic = isNew || edited_.key.IsAutomatic();
    autoName_->setChecked(automatic);
    name_->setReadOnly(automatic);
    name_->setText(isNew ? QString() : QString::fromStdString(edited_.key.name.GetText()));
    link_->setEnabled(!isNew);
    showRoute_->setEnabled(!edited_.route.points.empty());
    if (navigate_ != nullptr) navigate_->setEnabled(!edited_.route.points.empty());
    stopsPage_->UpdateCommands();
    if (directionsHooks_.routeChanged) directionsHooks_.routeChanged();
}

bool RouteDialog_t::CommitName()
{
    // Automatic and new routes have no typed name to check, so they pass at once.
    if (edited_.IsNew() || edited_.key.IsAutomatic()) return true;
    // The message box takes the focus from the edit, which would ask again.
    if (committing_) return false;
    // The flag has to be false again on every way out, or all later commits would be refused.
    const utl::Saver_t<bool> busy(committing_, true);
    const std::string text = Trimmed(name_->text());
    if (text == edited_.key.name.GetText()) return true;
    if (text.empty()) {
        QMessageBox::warning(this, windowTitle(), Q(kTextRouteNameEmpty));
        name_->setFocus();
        return false;
    }
    const udb::RouteId_t newKey{udb::Name_t(text)};
    // If neither key sorts before the other, they are the same map key, and count would find this
    // very route. Only a key that differs in the ordering can clash with another route.
    if ((newKey < edited_.key || edited_.key < newKey) && database_.GetRoutes().count(newKey) != 0) {
        QMessageBox::warning(this, windowTitle(), Q(kTextRouteNameTaken));
        name_->setFocus();
        return false;
    }
    SetRouteKey(newKey);
    return true;
}

void RouteDialog_t::SetRouteKey(const udb::RouteId_t& newKey)
{
    // A new route has no stored key to change, so only the working key is altered.
    if (!edited_.IsNew()) {
        const udb::RouteId_t old = edited_.key;
        database_.ChangeRouteKey(old, newKey);
        database_.EndTransaction();
        stopsPage_->Journal().Edited();
    }
    // Only these two fields are copied; the rest of the working key stays. UpdateControls must
    // follow, as it shows the name and the box from this key.
    edited_.key.name = newKey.name;
    edited_.key.autoNamed = newKey.autoNamed;
    UpdateControls();
}

void RouteDialog_t::OnAutoName(bool checked)
{
    udb::RouteId_t copy = edited_.key;
    copy.autoNamed = checked ? 1 : 0;
    SetRouteKey(copy);
}

void RouteDialog_t::ShowRoute()
{
    if (mainMap_ == nullptr || edited_.route.points.empty()) return;
    // A single stop spans no area to zoom to, so the map is centred on the waypoint stored under
    // its id.
    if (edited_.route.points.size() == 1) {
        const auto found = database_.GetWaypoints().find(edited_.route.points.front().id);
        glo::Assert(found != database_.GetWaypoints().end(), "RouteDialog", __LINE__);
        mainMap_->SetCenter(found->second.position);
    } else {
        mainMap_->ZoomToArea(edited_.route.GetBox());
    }
    mapMoved_ = true;
}

// The two steps that can refuse come first, so false leaves the dialog registered and open. A name
// already taken stays taken even if the calculation is then cancelled. The link is stored last,
// with the calculated legs, and only if it differs from the one at opening.
bool RouteDialog_t::Finish()
{
    if (!CommitName()) return false;
    if (!stopsPage_->CalculatePending()) return false;
    OpenDialog() = nullptr;
    const std::string link = link_->text().toStdString();
    if (!edited_.IsNew() && link != initialLink_) {
        edited_.route.link = link;
        udb::RouteId_t key = edited_.key;
        database_.UpdateRoute(key, edited_.route);
        database_.EndTransaction();
    }
    RepaintMap();
    return true;
}

void RouteDialog_t::accept()
{
    if (Finish()) QDialog::accept();
}

void RouteDialog_t::OnNavigate()
{
    if (!Finish()) return;
    const udb::RouteId_t key = edited_.key;
    // Calls done directly, not accept, so Finish does not run a second time. The key was copied
    // beforehand for the selection below.
    done(kResultNavigate);
    // A route that was never stored has no name, so there is nothing to select or navigate.
    if (key.name.GetText().empty()) return;
    Selection_t& selection = Selection_t::Instance();
    selection.Clear();
    selection.AddRoute(key);
    if (const auto& send = NavigationEntry_t::Instance().sendToMainWindow) send(kCmdNavigateRoute);
}

// Qt also comes here for Escape and the window's close button, so these undo the edits just like
// Cancel.
void RouteDialog_t::reject()
{
    const pal::gui::WaitCursor_t wait;
    stopsPage_->CancelEdits();
    OpenDialog() = nullptr;
    // The view is put back only if the dialog moved it; otherwise the map stays untouched.
    if (mapMoved_) RestoreMap();
    RepaintMap();
    QDialog::reject();
}

void RouteDialog_t::RestoreMap()
{
    if (mainMap_ == nullptr) return;
    savedView_.Restore(mainMap_);
    mainMap_->InvalidateMaps();
}

void RouteDialog_t::RepaintMap()
{
    if (mainMap_ != nullptr) mainMap_->Redraw();
}

// --- the entry points

namespace {

// Without a document nothing opens and the result is false. The views are updated after Cancel
// too, since edits were stored and then undone. Navigate's own result code differs from Rejected,
// so it counts as success.
bool RunRouteDialog(MapWindow_t* mainMap, const udb::RouteId_t& key, bool fromSelection)
{
    if (!Document_t::Exists()) return false;
    QWidget* parent = mainMap != nullptr ? mainMap->GetWidget() : nullptr;
    RouteDialog_t dialog(Document_t::GetDatabase(), key, fromSelection, mainMap, parent);
    const int result = dialog.exec();
    if (Document_t::Get().updateViews) Document_t::Get().updateViews(0);
    return result != QDialog::Rejected;
}

} // namespace

// The callbacks keep the raw map pointer, so the window must outlive them or they must be set
// again. A default key opens the dialog on a new route.
void ConnectRouteDialogs(MapWindow_t* mainMap)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    entry.newRouteDialog = [mainMap](bool fromSelection) { return RunRouteDialog(mainMap, udb::RouteId_t(), fromSelection); };
    entry.routeDialog = [mainMap](const udb::RouteId_t& key) { RunRouteDialog(mainMap, key, false); };
    entry.editedRoute = []() -> const udb::Route_t* {
        return RouteDialog_t::IsAnyOpen() ? &RouteDialog_t::GetEditedRoute() : nullptr;
    };
}

} // namespace app
