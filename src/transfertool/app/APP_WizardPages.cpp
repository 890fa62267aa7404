// The maps, device and transfer pages of the wizard.
#include "APP_WizardFrame.h"

#include "APP_Text.h"
#include "DemoCardImage.h"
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
constexpr int kFolderRole = Qt::UserRole;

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
    auto* row = new QHBoxLayout;
    auto* search = new QPushButton(Q(Text(20125)), this);
    auto* folder = new QPushButton(Q(Text(20122)), this);
    row->addWidget(search);
    row->addWidget(folder);
    row->addStretch();
    layout->addWidget(list_);
    layout->addWidget(note_);
    layout->addLayout(row);
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Q(Text(20122)));
        if (!chosen.isEmpty()) AddFolder(chosen.toStdString());
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { emit completeChanged(); });
}

void DevicePage_t::initializePage()
{
    if (list_->count() == 0) Search();
}

void DevicePage_t::AddFolder(const std::string& folder)
{
    std::string text = folder;
    try {
        text = Text(20124, {win::FormatByteCount(vdx::FreeSpace(folder)), folder});
    } catch (const std::exception&) {
    }
    auto* item = new QListWidgetItem(Q(text), list_);
    item->setData(kFolderRole, Q(folder));
    list_->setCurrentItem(item);
    note_->clear();
}

void DevicePage_t::Search()
{
    list_->clear();
    std::vector<vdx::RemovableDrive_t> drives;
    try {
        drives = vdx::FindRemovableDrives(sources_.drives);
    } catch (const std::exception& e) {
        note_->setText(Q(e.what()));  // the folders below are still offered
    }
    for (const vdx::RemovableDrive_t& drive : drives) {
        auto* item = new QListWidgetItem(Q(drive.DisplayName()), list_);
        item->setData(kFolderRole, Q(drive.mountPoint));
    }
    for (const std::string& folder : sources_.extraFolders) AddFolder(folder);
    if (list_->count() == 0) note_->setText(Q(Text(20123)));
    else if (!list_->currentItem()) list_->setCurrentRow(0);
    emit completeChanged();
}

std::string DevicePage_t::ChosenFolder() const
{
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(kFolderRole).toString().toStdString() : std::string();
}

bool DevicePage_t::isComplete() const { return !ChosenFolder().empty(); }

bool DevicePage_t::validatePage()
{
    // The old image is given back before the new one goes on, so it counts as free space.
    const std::string folder = ChosenFolder();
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
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    result_ = new QLabel(this);
    result_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    send_ = new QPushButton(Q(Text(20136)), this);
    cancelButton_ = new QPushButton(Q("Cancel"), this);
    cancelButton_->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(send_);
    row->addWidget(cancelButton_);
    row->addStretch();
    layout->addWidget(result_);
    layout->addWidget(progress_);
    layout->addLayout(row);
    layout->addStretch();
    connect(send_, &QPushButton::clicked, this, [this] { Send(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
}

void TransferPage_t::initializePage()
{
    done_ = false;
    progress_->setValue(0);
    send_->setEnabled(true);
    result_->setText(Q(Text(20132, {std::to_string(maps_.ChosenIds().size()), device_.ChosenFolder()})));
}

bool TransferPage_t::Send()
{
    const ProductMaps_t* product = maps_.ChosenProduct();
    if (!product) return false;
    send_->setEnabled(false);
    cancelButton_->setEnabled(true);
    cancel_ = false;
    bool sent = false;
    auto progress = [this](std::uint64_t done, std::uint64_t total) {
        progress_->setValue(total ? static_cast<int>(done * 1000 / total) : 1000);
        QApplication::processEvents();
        return !cancel_.load();
    };
    try {
        const demo::SendResult_t result = demo::SendMapsToCard(product->mapFolder, maps_.ChosenIds(), device_.ChosenFolder(), progress);
        progress_->setValue(1000);
        result_->setText(Q(Text(20133, {std::to_string(result.maps), win::FormatByteCount(result.bytes), result.image})));
        sent = true;
    } catch (const glo::Terminate_t&) {
        result_->setText(Q(Text(20135)));
        send_->setEnabled(true);
    } catch (const std::exception& e) {
        result_->setText(Q(Text(20134, {e.what()})));
        send_->setEnabled(true);
    }
    cancelButton_->setEnabled(false);
    done_ = sent;
    emit completeChanged();
    return sent;
}

} // namespace app
