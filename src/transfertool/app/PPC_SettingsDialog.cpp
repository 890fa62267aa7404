#include "PPC_SettingsDialog.h"

#include "APP_Text.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "pal/gui/PAL_WaitCursor.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ppc {

namespace {

constexpr std::int32_t kTemplate = 8251;
constexpr std::int32_t kList = 8252;
constexpr std::uint64_t kLeastSpace = 1024;

pal::DialogTemplate_t Template()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(kTemplate);
}

} // namespace

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;  // a lone half of a pair
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

SettingsDialog_t::SettingsDialog_t(bool sending, std::string rememberedLocation)
    : pal::gui::Dialog_t(kTemplate, Template()), sending_(sending), remembered_(std::move(rememberedLocation))
{
}

QTreeWidget* SettingsDialog_t::List() const
{
    auto* list = qobject_cast<QTreeWidget*>(afx::GetDlgItem(*this, kList).GetWidget());
    glo::Assert(list != nullptr, __FILE__, __LINE__);
    return list;
}

bool SettingsDialog_t::OnInitDialog()
{
    QTreeWidget* list = List();
    list->setObjectName(QString::number(kList));
    list->setColumnCount(2);
    list->setHeaderLabels({QString::fromStdString(app::Text(8200)), QString::fromStdString(app::Text(sending_ ? 8201 : 8203))});
    // The widths of the columns, wider where a title needs more in the font of this desktop.
    const QFontMetrics metrics(list->header()->font());
    for (const auto& [column, width] : {std::pair{0, 120}, {1, 80}})
        list->header()->resizeSection(column, std::max(width, metrics.horizontalAdvance(list->headerItem()->text(column)) + 16));
    list->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEnabled(false);
    return pal::gui::Dialog_t::OnInitDialog();
}

std::string SettingsDialog_t::SpaceText(std::uint64_t space)
{
    const std::uint64_t k = (space + 512) / 1024;
    if (k < 1000) return app::Text(8207, {std::to_string(k)});
    char text[32];
    std::snprintf(text, sizeof text, k <= 9999 ? "%.2f" : "%.1f", double(space) / 1048576.0);
    return app::Text(8208, {text});
}

std::string SettingsDialog_t::LoadLocations(std::vector<PeltoStorageLocation_t>& locations)
{
    const pal::gui::WaitCursor_t wait;
    try {
        const std::unique_ptr<Device_t> device = Connect();
        device->GetStorageLocations(locations);
        return {};
    } catch (const InitializationError_t& e) {
        return app::Text(8204, {e.DeviceName()});
    } catch (const UnknownApiVersion_t& e) {
        return app::Text(8205, {e.DeviceName(), "Moravel"});
    } catch (const Error_t& e) {
        return app::Text(8206, {e.DeviceName()});
    }
}

void SettingsDialog_t::Enable(bool enable)
{
    if (!enable) {
        List()->clear();
        List()->setEnabled(false);
        locations_.clear();
        return;
    }
    if (locations_.empty()) {
        const std::string failure = LoadLocations(locations_);
        if (!failure.empty()) app::Tell(failure, app::Severity_t::kError);
    }
    Fill();
}

void SettingsDialog_t::Fill()
{
    QTreeWidget* list = List();
    list->clear();
    if (locations_.empty()) {
        list->setEnabled(false);
        return;
    }
    QTreeWidgetItem* remembered = nullptr;
    for (std::size_t i = 0; i < locations_.size(); ++i) {
        const PeltoStorageLocation_t& l = locations_[i];
        const std::uint64_t space = l.freeBytes + (sending_ ? std::uint64_t(l.presentBytes) : 0);
        if (space < kLeastSpace) continue;
        const std::string name = ToUtf8(l.name);
        auto* row = new QTreeWidgetItem(list, {QString::fromStdString(name), QString::fromStdString(SpaceText(space))});
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        if (!remembered && name == remembered_) remembered = row;
    }
    list->setEnabled(true);
    if (!remembered) remembered = list->topLevelItem(0);
    if (remembered) list->setCurrentItem(remembered);
}

std::optional<PeltoStorageLocation_t> SettingsDialog_t::GetChosenLocation() const
{
    if (locations_.empty()) return std::nullopt;
    QTreeWidget* list = List();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (list->isEnabled() && !selected.isEmpty()) {
        const auto index = static_cast<std::size_t>(selected.front()->data(0, Qt::UserRole).toULongLong());
        if (index < locations_.size()) return locations_[index];
    }
    return locations_.front();
}

} // namespace ppc
