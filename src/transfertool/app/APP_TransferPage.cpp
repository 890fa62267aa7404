// The transfer page of the wizard: the chosen maps and user data sent to the device, or the
// chosen kinds received from it and saved as .udb or .gpx.
#include "APP_WizardFrame.h"

#include "APP_CardTransferDlg.h"
#include "APP_Text.h"
#include "APP_UserData.h"
#include "VDX_DataCard.h"
#include "VDX_Gps.h"
#include "VDX_Palm.h"
#include "VDX_PocketPC.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_Folders.h"
#include "win/WIN_Environment.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {


// What the last transfer of a handheld did, in the user's words ("" for other devices).
std::string HandheldResult(const vdx::Device_t& device)
{
    if (auto* pocket = dynamic_cast<const vdx::PocketPC_t*>(&device)) return pocket->LastResultText();
    if (auto* palm = dynamic_cast<const vdx::Palm_t*>(&device)) return palm->LastResultText();
    return {};
}

// What the send did, in the user's words.
std::string SendResultText(vdx::Device_t& device, bool sent)
{
    if (dynamic_cast<vdx::PocketPC_t*>(&device) || dynamic_cast<vdx::Palm_t*>(&device)) {
        const std::string text = HandheldResult(device);
        if (sent) return text;
        return text.empty() ? Text(20135) : Text(20134, {text});
    }
    if (auto* programmer = dynamic_cast<vdx::DataCardProgrammer_t*>(&device)) {
        const std::string text = programmer->LastResultText();
        if (sent) return text;
        return text.empty() ? Text(20135) : Text(20134, {text});
    }
    if (auto* gps = dynamic_cast<vdx::Gps_t*>(&device)) {
        const std::string text = gps->LastResultText();
        if (sent) return text;
        return text.empty() ? Text(20135) : Text(20134, {text});
    }
    auto& media = dynamic_cast<vdx::RemovableMedia_t&>(device);
    CardWork_t* work = media.LastWork();
    std::lock_guard<std::mutex> hold(work->mutex);
    if (sent) return CountText(20501, 20133, work->result->maps, {win::FormatByteCount(work->result->bytes), work->result->image});
    return work->failure.empty() ? Text(20135) : Text(20134, {work->failure});
}

// The kinds to receive, in the user's words ("the map list, waypoints and tracks").
std::string KindsText(const vdx::OperationSet_t& operations)
{
    std::vector<std::string> names;
    for (vdx::Operation_t op : operations)
        if (op >= vdx::kReceiveMapList && op <= vdx::kReceiveTracks)
            names.push_back(Text(static_cast<std::uint32_t>(20191 + (op - vdx::kReceiveMapList))));
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

std::string ReceivedText(const vdx::Device_t& device, const udb::Database_t& database)
{
    std::string text = Text(20183, {device.Name(), DescribeCounts(CountUserData(database))});
    std::string maps;
    for (const udb::Map_t& map : database.GetMaps()) maps += (maps.empty() ? "" : ", ") + map.name;
    if (!maps.empty()) text += "\n" + Text(20189, {maps});
    return text;
}

// The user-data kinds among operations, in the user's words ("waypoints and tracks").
std::string UserDataKindsText(const vdx::OperationSet_t& operations)
{
    std::vector<std::string> names;
    for (const auto& [send, id] : {std::pair{vdx::kSendWaypoints, 20192u}, {vdx::kSendRoutes, 20193u}, {vdx::kSendTracks, 20194u}})
        if (operations.count(send)) names.push_back(Text(id));
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

} // namespace

vdx::OperationSet_t TransferPage_t::Operations() const
{
    vdx::OperationSet_t chosen = data_.Operations();
    const vdx::Device_t* device = device_.ChosenDevice();
    if (!device) return chosen;
    const vdx::OperationSet_t& taken = device->Operations();
    for (auto it = chosen.begin(); it != chosen.end();) it = taken.count(*it) ? std::next(it) : chosen.erase(it);
    return chosen;
}

TransferPage_t::TransferPage_t(const MapsPage_t& maps, const UserDataPage_t& data, const DevicePage_t& device, QWidget* parent)
    : QWizardPage(parent), maps_(maps), data_(data), device_(device)
{
    setTitle(Q(Text(20130)));
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    result_ = new QLabel(this);
    result_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    go_ = new QPushButton(this);
    save_ = new QPushButton(Q(Text(20184)), this);
    auto* row = new QHBoxLayout;
    row->addWidget(go_);
    row->addWidget(save_);
    row->addStretch();
    layout->addWidget(result_);
    layout->addWidget(progress_);
    layout->addLayout(row);
    layout->addStretch();
    connect(go_, &QPushButton::clicked, this, [this] { Run(); });
    connect(save_, &QPushButton::clicked, this, [this] { AskAndSave(); });
}

void TransferPage_t::initializePage()
{
    done_ = false;
    received_.reset();
    progress_->setValue(0);
    go_->setEnabled(true);
    const bool sending = data_.Sending();
    setSubTitle(Q(Text(sending ? 20131 : 20190)));
    go_->setText(Q(Text(sending ? 20136 : 20180)));
    save_->setVisible(!sending);
    save_->setEnabled(false);
    const vdx::Device_t* device = device_.ChosenDevice();
    const std::string where = device_.ChosenFolder().empty() && device ? device->Name() : device_.ChosenFolder();
    const vdx::OperationSet_t operations = Operations();
    if (!sending) {
        result_->setText(Q(Text(20182, {KindsText(operations), where})));
        return;
    }
    UserDataCounts_t counts = data_.Loaded() ? CountUserData(*data_.Loaded()) : UserDataCounts_t{};
    if (!operations.count(vdx::kSendWaypoints)) counts.waypoints = 0;
    if (!operations.count(vdx::kSendRoutes)) counts.routes = 0;
    if (!operations.count(vdx::kSendTracks)) counts.tracks = 0;
    counts.maps = operations.count(vdx::kSendMaps) ? maps_.ChosenIds().size() : 0;
    const std::size_t things = counts.maps + counts.waypoints + counts.routes + counts.tracks;
    std::string text = Text(things == 1 ? 20510 : 20181, {DescribeCounts(counts), where});
    // What was chosen but the device does not take is named, not silently left out.
    vdx::OperationSet_t left = data_.Operations();
    for (const vdx::Operation_t op : operations) left.erase(op);
    const std::string behind = UserDataKindsText(left);
    if (!behind.empty()) text += "\n" + Text(20511, {where, behind});
    result_->setText(Q(text));
}

void TransferPage_t::Run()
{
    if (data_.Sending()) Send();
    else Receive();
}

// The user data chosen to go, with the chosen maps (and only those) in its map set.
std::unique_ptr<udb::Database_t> TransferPage_t::DatabaseToSend() const
{
    std::unique_ptr<udb::Database_t> database =
        data_.Loaded() ? data_.Loaded()->Snapshot() : std::make_unique<udb::Database_t>("", 3);
    database->EraseAllMaps();
    for (const MapsPage_t::ChosenMap_t& chosen : maps_.ChosenMaps())
        database->InsertMap(udb::Map_t(chosen.product->code, chosen.map->id, chosen.map->name));
    return database;
}

bool TransferPage_t::Send()
{
    vdx::Device_t* device = device_.ChosenDevice();
    if (!device) return false;
    const std::unique_ptr<udb::Database_t> database = DatabaseToSend();
    go_->setEnabled(false);
    bool sent = false;
    std::string failure;
    // The page's bar moves with the dialog's, so that it stands at 100 % when the result shows.
    progress_->setValue(0);
    device->FollowProgress([this](std::int32_t percent) { progress_->setValue(std::clamp(percent, 0, 100) * 10); });
    struct Unfollow_t {
        vdx::Device_t& device;
        ~Unfollow_t() { device.FollowProgress({}); }
    } unfollow{*device};
    try {
        device->Send(*database, vdx::ItemsOf(Operations(), false));
        sent = true;
    } catch (const vdx::IncompleteTransfer_t&) {
    } catch (const glo::Exception_t& e) {
        failure = Text(20134, {e.what()});  // the Palm desktop went away since the search
    }
    progress_->setValue(sent ? 1000 : 0);
    result_->setText(Q(failure.empty() ? SendResultText(*device, sent) : failure));
    go_->setEnabled(!sent);
    done_ = sent;
    emit completeChanged();
    return done_;
}

bool TransferPage_t::Receive()
{
    vdx::Device_t* device = device_.ChosenDevice();
    if (!device) return false;
    go_->setEnabled(false);
    received_.reset();
    std::string failure;
    try {
        // The device keeps its database until its next receive; the page keeps a copy of its own.
        received_ = device->Receive(vdx::ItemsOf(Operations(), false)).Snapshot();
    } catch (const vdx::IncompleteTransfer_t&) {
        const std::string why = HandheldResult(*device);  // already told by the transfer
        failure = why.empty() ? Text(20188) : Text(20188) + " " + why;
    } catch (const glo::Exception_t& e) {
        failure = Text(20188) + " " + e.what();
    }
    progress_->setValue(received_ ? 1000 : 0);
    result_->setText(Q(received_ ? ReceivedText(*device, *received_) : failure));
    go_->setEnabled(true);  // receiving again gets what the device holds now
    save_->setEnabled(received_ != nullptr);
    done_ = received_ != nullptr;
    emit completeChanged();
    return done_;
}

void TransferPage_t::AskAndSave()
{
    QString filter;
    // In the documents folder, the extension from the chosen type unless one is typed.
    const QString start = Q(pal::UserDocumentsFolder() + "Received");
    const QString chosen = QFileDialog::getSaveFileName(this, Q(StripAccelerator(Text(20184))), start, Q(Text(20185)), &filter);
    if (chosen.isEmpty()) return;
    std::string path = chosen.toStdString();
    // The filter's extension when the name has none.
    if (path.find('.', path.rfind('/') + 1) == std::string::npos && filter.contains("gpx")) path += ".gpx";
    SaveReceived(path);
}

std::string TransferPage_t::SaveReceived(const std::string& path)
{
    if (!received_) return {};
    const vdx::Device_t* device = device_.ChosenDevice();
    const std::string head = device ? ReceivedText(*device, *received_) + "\n" : std::string();
    try {
        const std::string written = SaveUserData(path, *received_);
        result_->setText(Q(head + Text(20186, {written})));
        return written;
    } catch (const std::exception& e) {
        const std::string text = Text(20187, {e.what()});
        result_->setText(Q(head + text));
        Tell(text, Severity_t::kWarning);
        return {};
    }
}

} // namespace app
