// MAP_FeatureProperties.cpp - the feature property dialogs.

#include "map/draw/MAP_FeatureProperties.h"

#include "afx/AFX_InitControlMember.h"
#include "glo/GLO_Exception.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QWidget>

namespace map {

FeaturePropertiesDialog_t::FeaturePropertiesDialog_t(std::uint32_t templateId, std::set<std::int32_t> white,
                                                     pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(templateId, parent), white_(std::move(white))
{
}

bool FeaturePropertiesDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    for (const std::int32_t id : white_) {
        QWidget* w = afx::GetDlgItem(*this, id).GetWidget();
        if (!w) continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    return true;
}

void FeaturePropertiesDialog_t::SetItemText(std::int32_t id, const std::string& text)
{
    pal::gui::Window_t& item = afx::GetDlgItem(*this, id);
    // Names and addresses from a map are shown as they stand, never as markup or links.
    if (auto* label = qobject_cast<QLabel*>(item.GetWidget())) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Lines of a static text break at CR LF.
        label->setText(QString::fromStdString(text).replace("\r\n", "\n"));
        return;
    }
    item.SetText(text);
}

FacilityPropertiesDialog_t::FacilityPropertiesDialog_t(std::string name, std::uint32_t flags, pal::gui::Window_t* parent)
    : FeaturePropertiesDialog_t(kTemplate, {kName}, parent), name_(std::move(name)), flags_(flags)
{
}

bool FacilityPropertiesDialog_t::OnInitDialog()
{
    FeaturePropertiesDialog_t::OnInitDialog();
    SetItemText(kName, name_);
    for (const auto& [id, checked] : FacilityChecks(flags_)) {
        pal::gui::Button_t box;
        afx::InitControlMember(*this, id, box);
        box.SetCheck(checked ? 1 : 0);
    }
    return true;
}

PoiPropertiesDialog_t::PoiPropertiesDialog_t(std::string block, pal::gui::Window_t* parent)
    : FeaturePropertiesDialog_t(kTemplate, {kAddress}, parent), block_(std::move(block))
{
}

bool PoiPropertiesDialog_t::OnInitDialog()
{
    FeaturePropertiesDialog_t::OnInitDialog();
    SetItemText(kAddress, block_);
    return true;
}

PoiFeaturePropertiesDialog_t::PoiFeaturePropertiesDialog_t(std::string block, std::string category,
                                                           std::string subcategory, pal::gui::Window_t* parent)
    : FeaturePropertiesDialog_t(kTemplate, {kAddress}, parent), block_(std::move(block)), category_(std::move(category)),
      subcategory_(std::move(subcategory))
{
}

bool PoiFeaturePropertiesDialog_t::OnInitDialog()
{
    FeaturePropertiesDialog_t::OnInitDialog();
    SetItemText(kAddress, block_);
    SetItemText(kCategory, category_);
    SetItemText(kSubcategory, subcategory_);
    return true;
}

NameValuePropertiesDialog_t::NameValuePropertiesDialog_t(NameValueRows_t rows, pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kTemplate, parent), rows_(std::move(rows))
{
}

bool NameValuePropertiesDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    afx::InitControlMember(*this, kList, list_);
    glo::Assert(list_.GetColumnCount() == 0, "MAP_NameValuePropertiesDialog", 1);
    if (QTreeWidget* tree = list_.Tree()) tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int width = list_.GetWidget() ? list_.GetWidget()->fontMetrics().horizontalAdvance("XXXXXXXXXXXXXXXXXXX") : 120;
    for (const auto& [sub, text] : {std::pair<std::int32_t, std::uint32_t>{0, 4463u}, {1, 4465u}}) {
        pal::gui::ListColumn_t c;
        c.width = width;
        c.text = glo::LoadString(text);
        c.subItem = sub;
        list_.InsertColumn(sub, c);
    }
    std::int32_t row = 0;
    for (const auto& [name, value] : rows_) {
        list_.InsertItem(row, name);
        list_.SetItemText(row, 1, value);
        ++row;
    }
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(1, afx::kAnchorCenter, afx::kAnchorFar);
    RememberMinimumSize();
    return true;
}

} // namespace map
