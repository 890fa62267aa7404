// The maps, device and transfer pages of the wizard.
#include "APP_WizardFrame.h"

#include "APP_Text.h"
#include "APP_CardTransferDlg.h"
#include "VDX_DataCard.h"
#include "VDX_Palm.h"
#include "VDX_PocketPC.h"
#include "transfertool/plm/PLM_Libraries.h"
#include "udb/UDB_Database.h"
#include "glo/GLO_Exception.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_Environment.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace app {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kIdRole = Qt::UserRole;

} // namespace

MapsPage_t::MapsPage_t(std::vector<ProductMaps_t> products, QWidget* parent)
    : QWizardPage(parent), products_(std::move(products))
{
    setTitle(Q(Text(20110)));
    setSubTitle(Q(Text(20111)));
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({Q(Text(20113)), Q(Text(20114))});
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (std::size_t p = 0; p < products_.size(); ++p) {
        auto* top = new QTreeWidgetItem(tree_, {Q(products_[p].name)});
        top->setFlags(top->flags() | Qt::ItemIsAutoTristate | Qt::ItemIsUserCheckable);
        top->setCheckState(0, Qt::Unchecked);
        top->setData(0, kIdRole, static_cast<qulonglong>(p));
        for (const MapEntry_t& map : products_[p].maps) {
            auto* item = new QTreeWidgetItem(top, {Q(map.name), Q(win::FormatByteCount(map.bytes))});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, kIdRole, map.id);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        top->setExpanded(true);
    }
    total_ = new QLabel(this);
    layout->addWidget(tree_);
    layout->addWidget(total_);
    connect(tree_, &QTreeWidget::itemChanged, this, [this] { OnItemChanged(); });
    OnItemChanged();
}

void MapsPage_t::OnItemChanged()
{
    total_->setText(Q(Text(20112, {std::to_string(ChosenIds().size()), win::FormatByteCount(ChosenBytes())})));
    emit completeChanged();
}

const ProductMaps_t* MapsPage_t::ChosenProduct() const
{
    for (int p = 0; p < tree_->topLevelItemCount(); ++p)
        if (tree_->topLevelItem(p)->checkState(0) != Qt::Unchecked) return &products_[static_cast<std::size_t>(p)];
    return nullptr;
}

std::vector<std::uint32_t> MapsPage_t::ChosenIds() const
{
    std::vector<std::uint32_t> ids;
    const ProductMaps_t* product = ChosenProduct();
    if (!product) return ids;
    const QTreeWidgetItem* top = tree_->topLevelItem(static_cast<int>(product - products_.data()));
    for (int i = 0; i < top->childCount(); ++i)
        if (top->child(i)->checkState(0) == Qt::Checked) ids.push_back(top->child(i)->data(0, kIdRole).toUInt());
    return ids;
}

std::uint64_t MapsPage_t::ChosenBytes() const
{
    std::uint64_t total = 0;
    const ProductMaps_t* product = ChosenProduct();
    if (!product) return 0;
    const std::vector<std::uint32_t> ids = ChosenIds();
    for (const MapEntry_t& map : product->maps)
        if (std::find(ids.begin(), ids.end(), map.id) != ids.end()) total += map.bytes;
    return total;
}

bool MapsPage_t::isComplete() const
{
    // One image holds the maps of one product.
    int products = 0;
    for (int p = 0; p < tree_->topLevelItemCount(); ++p)
        if (tree_->topLevelItem(p)->checkState(0) != Qt::Unchecked) ++products;
    return products == 1 && !ChosenIds().empty();
}

DevicePage_t::DevicePage_t(DeviceSources_t sources, const MapsPage_t& maps, QWidget* parent)
    : QWizardPage(parent), sources_(std::move(sources)), maps_(maps)
{
    setTitle(Q(Text(20120)));
    setSubTitle(Q(Text(20121)));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    settingsArea_ = new QWidget(this);
    auto* settingsLayout = new QVBoxLayout(settingsArea_);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsHost_ = std::make_unique<pal::gui::Window_t>();
    settingsHost_->Attach(settingsArea_);
    auto* row = new QHBoxLayout;
    auto* search = new QPushButton(Q(Text(20125)), this);
    auto* folder = new QPushButton(Q(Text(20122)), this);
    auto* palm = new QPushButton(Q(Text(20146)), this);
    palm->setToolTip(Q(Text(20148)));
    row->addWidget(search);
    row->addWidget(folder);
    row->addWidget(palm);
    row->addStretch();
    layout->addWidget(list_);
    layout->addWidget(settingsArea_);
    layout->addWidget(note_);
    layout->addLayout(row);
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Q(Text(20122)));
        if (!chosen.isEmpty()) AddFolder(chosen.toStdString());
    });
    connect(palm, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Q(Text(20146)));
        if (!chosen.isEmpty()) SetPalmFolder(chosen.toStdString());
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        ShowSettingsOfChosen();
        emit completeChanged();
    });
}

void DevicePage_t::initializePage()
{
    if (list_->count() == 0) Search();
}

void DevicePage_t::AddDevice(std::unique_ptr<vdx::Device_t> device, const std::string& text)
{
    devices_.push_back(std::move(device));
    new QListWidgetItem(Q(text), list_);
}

void DevicePage_t::AddFolder(const std::string& folder)
{
    std::string text = folder;
    try {
        text = Text(20124, {win::FormatByteCount(vdx::FreeSpace(folder)), folder});
    } catch (const std::exception&) {
    }
    AddDevice(std::make_unique<vdx::RemovableMedia_t>(folder, folder), text);
    list_->setCurrentRow(list_->count() - 1);
    note_->clear();
}

void DevicePage_t::SetPalmFolder(const std::string& folder)
{
    sources_.palmFolder = folder;
    try {
        vdx::Settings().palmFolder.Set(folder);
    } catch (const std::exception& e) {
        note_->setText(Q(e.what()));  // offered for this run all the same
    }
    Search();
}

// One Palm handheld for each HotSync user of the Palm folder.
void DevicePage_t::AddPalmUsers()
{
    std::string folder;
    if (sources_.palmFolder) folder = *sources_.palmFolder;
    else {
        try {
            folder = vdx::Settings().palmFolder.Get();
        } catch (const std::exception&) {
        }
    }
    plm::SetPalmFolder(folder);
    if (folder.empty() || !plm::LibrariesAvailable()) return;
    plm::UserMap_t users;
    {
        plm::Libraries_t libraries;
        users = plm::ListHotSyncUsers();
    }
    for (const auto& [user, id] : users) {
        auto palm = std::make_unique<vdx::Palm_t>(user);
        const std::string name = palm->Name();
        AddDevice(std::move(palm), name);
    }
}

// The Pocket PC attached now, named after its unit.
void DevicePage_t::AddPocketPc()
{
    try {
        const std::unique_ptr<ppc::Device_t> device = ppc::Connect();
        AddDevice(std::make_unique<vdx::PocketPC_t>(device->Name()), device->Name());
    } catch (const ppc::Exception_t&) {
        // none attached, or one this program cannot speak to: not offered
    }
}

void DevicePage_t::ShowSettingsOfChosen()
{
    for (QWidget* child : settingsArea_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->hide();
    vdx::Device_t* device = ChosenDevice();
    const vdx::OperationSet_t operations{vdx::kSendMaps};
    if (!device || !device->HasSettings(operations)) return;
    try {
        pal::gui::Dialog_t* settings = device->CreateSettingsWindow(operations, *settingsHost_);
        if (QWidget* widget = settings ? settings->GetWidget() : nullptr) {
            if (settingsArea_->layout()->indexOf(widget) < 0) {
                widget->setMinimumSize(widget->size());  // its controls are placed by the template
                settingsArea_->layout()->addWidget(widget);
            }
            widget->show();
        }
        device->UpdateSettingsWindow(operations, *settingsHost_);
    } catch (const std::exception& e) {
        note_->setText(Q(e.what()));
    }
}

void DevicePage_t::Search()
{
    list_->clear();
    devices_.clear();
    note_->clear();
    std::vector<vdx::RemovableDrive_t> drives;
    try {
        drives = vdx::FindRemovableDrives(sources_.drives);
    } catch (const std::exception& e) {
        note_->setText(Q(e.what()));  // the folders below are still offered
    }
    for (const vdx::RemovableDrive_t& drive : drives)
        AddDevice(std::make_unique<vdx::RemovableMedia_t>(drive.DisplayName(), drive.mountPoint), drive.DisplayName());
    try {
        AddPalmUsers();
    } catch (const std::exception& e) {
        note_->setText(Q(e.what()));
    }
    AddPocketPc();
    for (auto& programmer : vdx::FindDataCardProgrammers()) AddDevice(std::move(programmer), Text(8404));
    for (const std::string& folder : sources_.extraFolders) AddFolder(folder);
    if (list_->count() == 0) note_->setText(Q(Text(20123)));
    else if (!list_->currentItem()) list_->setCurrentRow(0);
    ShowSettingsOfChosen();
    emit completeChanged();
}

vdx::Device_t* DevicePage_t::ChosenDevice() const
{
    const int row = list_->currentRow();
    return row >= 0 && static_cast<std::size_t>(row) < devices_.size() ? devices_[static_cast<std::size_t>(row)].get() : nullptr;
}

std::string DevicePage_t::ChosenFolder() const
{
    const auto* device = dynamic_cast<const vdx::RemovableMedia_t*>(ChosenDevice());
    return device ? device->MountPoint() : std::string();
}

bool DevicePage_t::isComplete() const { return ChosenDevice() != nullptr; }

bool DevicePage_t::validatePage()
{
    // The old image is given back before the new one goes on, so it counts as free space.
    const std::string folder = ChosenFolder();
    if (folder.empty()) return true;  // the device checks its own space
    std::uint64_t available = 0;
    try {
        available = vdx::FreeSpace(folder);
        const std::string old = vdx::FindImage(folder);
        if (!old.empty()) available += std::filesystem::file_size(old);
    } catch (const std::exception&) {
        return true;  // the transfer reports what is wrong with the folder
    }
    const std::uint64_t needed = maps_.ChosenBytes();
    if (needed <= available) return true;
    QMessageBox::warning(this, "Moravel",
                         Q(vdx::FormatSpaceShortage(vdx::ClampToUint32(needed), vdx::ClampToUint32(available))));
    return false;
}

TransferPage_t::TransferPage_t(const MapsPage_t& maps, const DevicePage_t& device, QWidget* parent)
    : QWizardPage(parent), maps_(maps), device_(device)
{
    setTitle(Q(Text(20130)));
    setSubTitle(Q(Text(20131)));
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    result_ = new QLabel(this);
    result_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    send_ = new QPushButton(Q(Text(20136)), this);
    auto* row = new QHBoxLayout;
    row->addWidget(send_);
    row->addStretch();
    layout->addWidget(result_);
    layout->addWidget(progress_);
    layout->addLayout(row);
    layout->addStretch();
    connect(send_, &QPushButton::clicked, this, [this] { Send(); });
}

void TransferPage_t::initializePage()
{
    done_ = false;
    progress_->setValue(0);
    send_->setEnabled(true);
    const vdx::Device_t* device = device_.ChosenDevice();
    const std::string where = device_.ChosenFolder().empty() && device ? device->Name() : device_.ChosenFolder();
    result_->setText(Q(Text(20132, {std::to_string(maps_.ChosenIds().size()), where})));
}

namespace {

// What the send did, in the user's words.
std::string SendResultText(vdx::Device_t& device, bool sent)
{
    if (auto* pocket = dynamic_cast<vdx::PocketPC_t*>(&device)) {
        const std::string text = pocket->LastResultText();
        if (sent) return text;
        return text.empty() ? Text(20135) : Text(20134, {text});
    }
    if (auto* programmer = dynamic_cast<vdx::DataCardProgrammer_t*>(&device)) {
        const std::string text = programmer->LastResultText();
        if (sent) return text;
        return text.empty() ? Text(20135) : Text(20134, {text});
    }
    if (auto* palm = dynamic_cast<vdx::Palm_t*>(&device)) {
        const std::string text = palm->LastResultText();
        if (sent) return text;
        return text.empty() ? Text(20135) : Text(20134, {text});
    }
    auto& media = dynamic_cast<vdx::RemovableMedia_t&>(device);
    CardWork_t* work = media.LastWork();
    std::lock_guard<std::mutex> hold(work->mutex);
    if (sent) return Text(20133, {std::to_string(work->result->maps), win::FormatByteCount(work->result->bytes), work->result->image});
    return work->failure.empty() ? Text(20135) : Text(20134, {work->failure});
}

} // namespace

bool TransferPage_t::Send()
{
    const ProductMaps_t* product = maps_.ChosenProduct();
    vdx::Device_t* device = device_.ChosenDevice();
    if (!product || !device) return false;
    // What goes to the device: the chosen maps in the map set of a database of their own.
    udb::Database_t database("", 3);
    for (std::uint32_t id : maps_.ChosenIds())
        for (const MapEntry_t& map : product->maps)
            if (map.id == id) database.InsertMap(udb::Map_t(product->code, id, map.name));
    send_->setEnabled(false);
    bool sent = false;
    std::string failure;
    try {
        device->Send(database, vdx::ItemsOf({vdx::kSendMaps}, false));
        sent = true;
    } catch (const vdx::IncompleteTransfer_t&) {
    } catch (const glo::Exception_t& e) {
        failure = Text(20134, {e.what()});  // the Palm desktop went away since the search
    }
    progress_->setValue(sent ? 1000 : 0);
    result_->setText(Q(failure.empty() ? SendResultText(*device, sent) : failure));
    send_->setEnabled(!sent);
    done_ = sent;
    emit completeChanged();
    return done_;
}

} // namespace app
