// The maps, device and transfer pages of the wizard.
#include "APP_WizardFrame.h"

#include "APP_Text.h"
#include "APP_UnitDialog.h"
#include "udb/UDB_Database.h"
#include "glo/GLO_Exception.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_Environment.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace app {

namespace {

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
    total_->setWordWrap(true);
    layout->addWidget(tree_);
    layout->addWidget(total_);
    connect(tree_, &QTreeWidget::itemChanged, this, [this] { OnItemChanged(); });
    OnItemChanged();
}

void MapsPage_t::OnItemChanged()
{
    std::string text = CountText(20500, 20112, ChosenIds().size(), {win::FormatByteCount(ChosenBytes())});
    if (const auto clash = ClashingMaps()) text += "\n" + Text(20115, {clash->first.map->name, clash->second.map->name});
    total_->setText(Q(text));
    emit completeChanged();
}

std::vector<MapsPage_t::ChosenMap_t> MapsPage_t::ChosenMaps() const
{
    std::vector<ChosenMap_t> chosen;
    for (int p = 0; p < tree_->topLevelItemCount(); ++p) {
        const QTreeWidgetItem* top = tree_->topLevelItem(p);
        const ProductMaps_t& product = products_[static_cast<std::size_t>(top->data(0, kIdRole).toULongLong())];
        for (int i = 0; i < top->childCount(); ++i) {
            if (top->child(i)->checkState(0) != Qt::Checked) continue;
            const std::uint32_t id = top->child(i)->data(0, kIdRole).toUInt();
            for (const MapEntry_t& map : product.maps)
                if (map.id == id) chosen.push_back({&product, &map});
        }
    }
    return chosen;
}

std::vector<std::uint32_t> MapsPage_t::ChosenIds() const
{
    std::vector<std::uint32_t> ids;
    for (const ChosenMap_t& chosen : ChosenMaps()) ids.push_back(chosen.map->id);
    return ids;
}

std::uint64_t MapsPage_t::ChosenBytes() const
{
    std::uint64_t total = 0;
    for (const ChosenMap_t& chosen : ChosenMaps()) total += chosen.map->bytes;
    return total;
}

std::optional<std::pair<MapsPage_t::ChosenMap_t, MapsPage_t::ChosenMap_t>> MapsPage_t::ClashingMaps() const
{
    const std::vector<ChosenMap_t> chosen = ChosenMaps();
    for (std::size_t i = 0; i < chosen.size(); ++i)
        for (std::size_t j = i + 1; j < chosen.size(); ++j)
            if (chosen[i].map->id == chosen[j].map->id) return std::make_pair(chosen[i], chosen[j]);
    return std::nullopt;
}

bool MapsPage_t::isComplete() const
{
    // No maps: user data alone. The image names each map's file by its number.
    return !ClashingMaps().has_value();
}

DevicePage_t::DevicePage_t(DeviceSources_t sources, const MapsPage_t& maps, const UserDataPage_t& data, QWidget* parent)
    : QWizardPage(parent), sources_(std::move(sources)), maps_(maps), data_(data)
{
    setTitle(Q(Text(20120)));
    auto* layout = new QVBoxLayout(this);
    dialog_ = new vdx::DeviceDialog_t({}, [this] { return vdx::StandardSearchSteps(sources_); }, this);
    dialog_->AddListener(this);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    auto* row = new QHBoxLayout;
    auto* folder = new QPushButton(Q(Text(20122)), this);
    auto* palm = new QPushButton(Q(Text(20146)), this);
    palm->setToolTip(Q(Text(20148)));
    unit_ = new QPushButton(Q(Text(20422)), this);
    unit_->setToolTip(Q(Text(20423)));
    unit_->setEnabled(false);
    row->addWidget(folder);
    row->addWidget(palm);
    row->addStretch();
    row->addWidget(unit_);
    layout->addWidget(dialog_);
    layout->addWidget(note_);
    layout->addStretch();
    layout->addLayout(row);
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Q(Text(20122)));
        if (!chosen.isEmpty()) AddFolder(chosen.toStdString());
    });
    connect(palm, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Q(Text(20146)));
        if (!chosen.isEmpty()) SetPalmFolder(chosen.toStdString());
    });
    connect(unit_, &QPushButton::clicked, this, [this] {
        if (auto* gps = dynamic_cast<vdx::Gps_t*>(ChosenDevice())) {
            UnitDialog_t dialog(*gps, this);
            dialog.exec();
        }
    });
}

void DevicePage_t::initializePage()
{
    setSubTitle(Q(Text(data_.Sending() ? 20121 : 20126)));
    note_->clear();
    dialog_->Start(data_.Operations());
}

void DevicePage_t::AddFolder(const std::string& folder)
{
    sources_.extraFolders.push_back(folder);
    dialog_->OnRescan();
}

void DevicePage_t::SetPalmFolder(const std::string& folder)
{
    sources_.palmFolder = folder;
    try {
        vdx::Settings().palmFolder.Set(folder);
    } catch (const std::exception& e) {
        note_->setText(Q(e.what()));  // offered for this run all the same
    }
    dialog_->OnRescan();
}

void DevicePage_t::OnDeviceChanged()
{
    note_->clear();
    unit_->setEnabled(dynamic_cast<vdx::Gps_t*>(ChosenDevice()) != nullptr);
    // A search error is shown by the dialog.
    if (dialog_->SearchError().empty() && dialog_->Combo()->count() == 0)
        note_->setText(Q(Text(data_.Operations().count(vdx::kSendMaps) ? 20123 : 20127)));
    emit completeChanged();
}

std::string DevicePage_t::ChosenFolder() const
{
    const auto* device = dynamic_cast<const vdx::RemovableMedia_t*>(ChosenDevice());
    return device ? device->MountPoint() : std::string();
}

bool DevicePage_t::isComplete() const { return ChosenDevice() != nullptr; }

bool DevicePage_t::validatePage()
{
    dialog_->SaveLastDevice();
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

} // namespace app
