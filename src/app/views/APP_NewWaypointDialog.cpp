// APP_NewWaypointDialog.cpp - the dialog of a new waypoint made on the map.

#include "APP_NewWaypointDialog.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_NavigationEntry.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// Shows a waypoint that already exists in the database, writes the edited fields back, and wraps
// this in a create, edit, keep or remove sequence. RunNewWaypointDialog lets the caller's function
// make the waypoint, runs the dialog through the replaceable runner and then closes the
// transaction. OK goes through accept to Store, which may give the waypoint a new key. For that
// reason the dialog's current key, not the first one, is used afterwards.
constexpr std::uint32_t kNewWaypointTitle = 9267;
constexpr std::uint32_t kRouteStopTitle = 9154;
constexpr std::uint32_t kWaypointPropertiesTitle = 62000;

std::string TitleFor(NewWaypointDialog_t::Purpose_t purpose, const std::string& name)
{
    switch (purpose) {
    case NewWaypointDialog_t::Purpose_t::kNew: return Text(kNewWaypointTitle);
    case NewWaypointDialog_t::Purpose_t::kRouteStop: return Text(kRouteStopTitle);
    default: return Text(kWaypointPropertiesTitle, {name});
    }
}

} // namespace

NewWaypointDialog_t::NewWaypointDialog_t(udb::Database_t& database, const udb::WaypointId_t& key, QWidget* parent, Purpose_t purpose)
    : QDialog(parent), database_(database), key_(key)
{
    const auto found = database_.GetWaypoints().find(key);
    // The waypoint must be in the database before the dialog is built, because the fields below
    // are filled from its record.
    glo::Assert(found != database_.GetWaypoints().end(), __FILE__, __LINE__);
    // This copy is the baseline against which Store decides whether the position was edited.
    original_ = found->second;
    setWindowTitle(QString::fromStdString(TitleFor(purpose, found->first.name.GetText())));
    name_ = new QLineEdit(QString::fromStdString(found->first.name.GetText()), this);
    // The limit is at least 1, since a length of 0 would leave a field that accepts no text.
    name_->setMaxLength(static_cast<int>(std::max<std::uint32_t>(1, database_.GetWaypointNameLength())));
    symbol_ = new QSpinBox(this);
    symbol_->setRange(0, udb::kLastCustomSymbol);
    symbol_->setValue(original_.symbol);
    latitude_ = new QDoubleSpinBox(this);
    latitude_->setRange(-90, 90);
    latitude_->setDecimals(6);
    latitude_->setValue(original_.position.GetLatitudeDegrees());
    longitude_ = new QDoubleSpinBox(this);
    longitude_->setRange(-180, 180);
    longitude_->setDecimals(6);
    longitude_->setValue(original_.position.GetLongitudeDegrees());
    comment_ = new QLineEdit(QString::fromStdString(original_.comment), this);
    error_ = new QLabel(this);
    error_->setStyleSheet("color: #b00000");
    error_->hide();

    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), name_);
    form->addRow(tr("&Symbol:"), symbol_);
    form->addRow(tr("&Latitude:"), latitude_);
    form->addRow(tr("L&ongitude:"), longitude_);
    form->addRow(tr("&Comment:"), comment_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons);
}

QString NewWaypointDialog_t::GetError() const
{
    // A label is not visible until its dialog is shown, so the text is tested as well. Store can
    // then be called on a dialog that was not shown and still report its reason.
    return error_->isVisible() || !error_->text().isEmpty() ? error_->text() : QString();
}

// Both refusals come before the first write, so a false result leaves the database as it was.
bool NewWaypointDialog_t::Store()
{
    const udb::Name_t name(name_->text().toStdString());
    if (name.IsEmpty()) {
        error_->setText(tr("A waypoint needs a name."));
        error_->show();
        return false;
    }
    // The name is part of the key, so a rename moves the waypoint to another key. It has to come
    // before the record is read and written below, which use the new key.
    if (udb::Name_t::IsDifferent(name, key_.name)) {
        udb::WaypointId_t renamed = key_;
        renamed.name = name;
        if (database_.GetWaypoints().count(renamed) != 0) {
            error_->setText(tr("Another waypoint has that name."));
            error_->show();
            return false;
        }
        database_.ChangeWaypointKey(key_, renamed);
        key_ = renamed;
    }
    udb::Waypoint_t record = database_.GetWaypoints().at(key_);
    // A number in the field's range that is not a valid symbol leaves the stored symbol in place.
    record.symbol = udb::IsValidSymbol(symbol_->value()) ? symbol_->value() : record.symbol;
    record.comment = comment_->text().toStdString();
    // The fields show six decimals; a position left as shown keeps its exact value.
    const double lat = latitude_->value(), lon = longitude_->value();
    // Rounding to six decimals shifts a value by at most 5e-7. A stored 48.1234567 is shown as
    // 48.123457, which differs by 3e-7, so the stored value stays; typing 48.123458 differs by
    // 1.3e-6 and is written.
    if (std::fabs(lat - original_.position.GetLatitudeDegrees()) > 5e-7) record.position.SetLatitudeDegrees(lat);
    if (std::fabs(lon - original_.position.GetLongitudeDegrees()) > 5e-7) record.position.SetLongitudeDegrees(lon);
    // An OK without edits causes no database update.
    if (record != database_.GetWaypoints().at(key_)) database_.UpdateWaypoint(key_, record);
    return true;
}

void NewWaypointDialog_t::accept()
{
    // When Store refuses, the base accept is not called and the dialog stays open with its
    // message.
    if (Store()) QDialog::accept();
}

// Returns a reference to the static function, so assigning to it replaces the modal run for later
// calls.
std::function<bool(NewWaypointDialog_t&)>& NewWaypointDialog_t::Runner()
{
    static std::function<bool(NewWaypointDialog_t&)> runner = [](NewWaypointDialog_t& dialog) {
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

std::optional<udb::WaypointId_t> RunNewWaypointDialog(udb::Database_t& database,
                                                      const std::function<udb::WaypointId_t()>& make, QWidget* parent)
{
    // A connected entry point takes over the whole job, including the call of make; parent is not
    // used then.
    if (const auto& dialog = NavigationEntry_t::Instance().newWaypointDialog) return dialog(database, make);
    const udb::WaypointId_t key = make();
    bool accepted = false;
    udb::WaypointId_t stored = key;
    try {
        NewWaypointDialog_t dialog(database, key, parent);
        accepted = NewWaypointDialog_t::Runner()(dialog);
        // Store may have renamed the waypoint, so the key is read back before the dialog goes out
        // of scope.
        stored = dialog.GetKey();
    } catch (...) {
        database.EraseWaypoint(stored);
        database.EndTransaction();
        throw;
    }
    if (!accepted) {
        // Nothing of the new waypoint stays: the document rolls the open edit back; a database
        // of its own just loses the waypoint.
        if (Document_t::Exists() && &Document_t::GetDatabase() == &database) {
            Document_t::Get().CommitChange();
        } else if (database.GetWaypoints().count(stored) != 0) {
            database.EraseWaypoint(stored);
            database.EndTransaction();
        }
        // The waypoint is looked up again, so it is erased here just when the step above left it
        // in place.
        if (database.GetWaypoints().count(stored) != 0) {
            database.EraseWaypoint(stored);
            database.EndTransaction();
        }
        return std::nullopt;
    }
    database.EndTransaction();
    return stored;
}

} // namespace app
