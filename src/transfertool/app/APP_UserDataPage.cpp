// The user-data page of the wizard: the kinds of user data that go with the maps (and the file
// they come from), or the kinds to receive.
#include "APP_WizardFrame.h"

#include "APP_Text.h"
#include "APP_UserData.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace app {

namespace {


// The boxes in order: the map list (receive only), waypoints, routes, tracks; an operation of
// sending or receiving one kind is the base of the direction plus its row.
constexpr vdx::Operation_t kSendBase = vdx::kSendMaps;
constexpr vdx::Operation_t kReceiveBase = vdx::kReceiveMapList;

// Relies on the receive operations being numbered from kReceiveMapList up and the send ones below
// it. kSendMaps and kReceiveMapList both give row 0, kSendMaps + 2 gives row 2.
std::size_t RowOf(vdx::Operation_t kind) { return kind >= kReceiveBase ? kind - kReceiveBase : kind - kSendBase; }

} // namespace

// The two pages are kept by reference and asked afresh each time, so they must outlive this one.
UserDataPage_t::UserDataPage_t(const ActionPage_t& action, const MapsPage_t& maps, QWidget* parent)
    : QWizardPage(parent), action_(action), maps_(maps)
{
    setTitle(Q(Text(20160)));
    auto* layout = new QVBoxLayout(this);
    for (std::size_t row = 0; row < 4; ++row) {
        // The four captions have consecutive text numbers, 20163 to 20166, in row order.
        kinds_[row] = new QCheckBox(Q(Text(static_cast<std::uint32_t>(20163 + row))), this);
        layout->addWidget(kinds_[row]);
        // note_ does not exist yet at this point; the handler reads it through this when a box
        // changes, so no box may be checked before the label is made below.
        connect(kinds_[row], &QCheckBox::toggled, this, [this] {
            note_->clear();
            TellComplete();
        });
    }
    source_ = new QWidget(this);
    auto* source = new QVBoxLayout(source_);
    source->setContentsMargins(0, 8, 0, 0);
    // Both radio buttons have source_ as parent, which makes them exclude each other.
    tarvik_ = new QRadioButton(Q(Text(20167, {TarvikUserDataFile()})), source_);
    tarvik_->setChecked(true);
    other_ = new QRadioButton(Q(Text(20168)), source_);
    file_ = new QLineEdit(source_);
    auto* browse = new QPushButton(Q(Text(20169)), source_);
    auto* row = new QHBoxLayout;
    row->addWidget(other_);
    row->addWidget(file_, 1);
    row->addWidget(browse);
    source->addWidget(tarvik_);
    source->addLayout(row);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    layout->addWidget(source_);
    layout->addWidget(note_);
    layout->addStretch();
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    // textEdited comes from typing only, not from setText, which is why UseFile selects the other
    // button itself.
    connect(file_, &QLineEdit::textEdited, this, [this] {
        // The sheet gives its Next button the focus when it updates its buttons: the field typed
        // in keeps it.
        const QPointer<QWidget> typing = QApplication::focusWidget();
        // When the button was already checked this emits nothing, hence the explicit TellComplete
        // after it.
        other_->setChecked(true);
        TellComplete();
        if (typing && QApplication::focusWidget() != typing) typing->setFocus();
    });
    // Changing the source can change completeness without any typing: an empty file name matters
    // only while the other file is chosen.
    connect(other_, &QRadioButton::toggled, this, [this] { TellComplete(); });
}

bool UserDataPage_t::Sending() const { return action_.Sending(); }

// One box serves a kind in both directions, so its check mark survives a change between sending
// and receiving.
QCheckBox* UserDataPage_t::Box(vdx::Operation_t kind) const { return kinds_[RowOf(kind)]; }

void UserDataPage_t::initializePage()
{
    const bool sending = Sending();
    setSubTitle(Q(Text(sending ? 20161 : 20162)));
    kinds_[0]->setVisible(!sending);
    // The hidden box would otherwise come back checked on a later switch to receiving. Unchecking
    // it can run the toggled handler, so completeness is recorded only at the end.
    if (sending) kinds_[0]->setChecked(false);
    source_->setVisible(sending);
    note_->clear();
    loaded_.reset();
    toldComplete_ = isComplete();  // what the sheet asks as it shows the page
}

void UserDataPage_t::Browse()
{
    const QString chosen = QFileDialog::getOpenFileName(this, Q(Text(20169)), QString(), Q(Text(20170)));
    if (!chosen.isEmpty()) UseFile(chosen.toStdString());
}

// Only a change of completeness is told.
void UserDataPage_t::TellComplete()
{
    const bool complete = isComplete();
    if (complete == toldComplete_) return;
    // Stored before the signal, so a handler that leads back here finds nothing new to tell.
    toldComplete_ = complete;
    emit completeChanged();
}

void UserDataPage_t::UseFile(const std::string& path)
{
    file_->setText(Q(path));
    other_->setChecked(true);
    TellComplete();
}

std::string UserDataPage_t::SourceFile() const
{
    return other_->isChecked() ? file_->text().toStdString() : TarvikUserDataFile();
}

// When sending, row 0 is skipped and the maps page decides about kSendMaps. With no maps chosen
// and rows 1 and 3 checked, the set is kSendMaps + 1 and kSendMaps + 3.
vdx::OperationSet_t UserDataPage_t::Operations() const
{
    const bool sending = Sending();
    vdx::OperationSet_t operations;
    if (sending && !maps_.ChosenIds().empty()) operations.insert(vdx::kSendMaps);
    for (std::size_t row = sending ? 1 : 0; row < 4; ++row)
        if (kinds_[row]->isChecked())
            operations.insert(static_cast<vdx::Operation_t>((sending ? kSendBase : kReceiveBase) + row));
    return operations;
}

bool UserDataPage_t::isComplete() const
{
    const vdx::OperationSet_t operations = Operations();
    if (operations.empty()) return false;
    // Maps alone need no file: a set of just kSendMaps gives 1 > 1, false. With waypoints added it
    // is 2 > 1, and a chosen other file must then have a name.
    const bool userData = operations.size() > operations.count(vdx::kSendMaps);
    return !Sending() || !userData || !other_->isChecked() || !file_->text().trimmed().isEmpty();
}

bool UserDataPage_t::validatePage()
{
    // Cleared first, so every return but the last leaves Loaded() empty, including the early one
    // for receiving or maps alone.
    loaded_.reset();
    note_->clear();
    const vdx::OperationSet_t operations = Operations();
    if (!Sending() || operations.size() == operations.count(vdx::kSendMaps)) return true;
    const std::string path = SourceFile();
    // Only Tarvik's own file gets this message; a missing file of the user's choice is reported
    // through the exception from LoadUserData.
    if (!other_->isChecked() && !std::filesystem::exists(path)) {
        note_->setText(Q(Text(20173, {path})));
        return false;
    }
    std::unique_ptr<udb::Database_t> database;
    try {
        database = LoadUserData(path);
    } catch (const std::exception& e) {
        note_->setText(Q(Text(20174, {e.what()})));
        return false;
    }
    UserDataCounts_t counts = CountUserData(*database), chosen;
    // Kinds that are not chosen count as zero. A file of 12 waypoints with only routes chosen adds
    // up to 0 and keeps the user on the page.
    chosen.waypoints = operations.count(vdx::kSendWaypoints) ? counts.waypoints : 0;
    chosen.routes = operations.count(vdx::kSendRoutes) ? counts.routes : 0;
    chosen.tracks = operations.count(vdx::kSendTracks) ? counts.tracks : 0;
    if (chosen.waypoints + chosen.routes + chosen.tracks == 0) {
        note_->setText(Q(Text(20175)));
        return false;
    }
    note_->setText(Q(Text(20171, {DescribeCounts(chosen)})));
    // Handed over only after all checks; from here on the database is shared and read-only.
    loaded_ = std::move(database);
    return true;
}

} // namespace app
