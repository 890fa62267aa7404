// MAP_FeatureProperties.cpp - the feature property dialogs.

#include "map/draw/MAP_FeatureProperties.h"

#include "afx/AFX_InitControlMember.h"
#include "glo/GLO_Exception.h"

#include "map/draw/MAP_LabelDraw.h"

#include <QAbstractItemView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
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

bool TextEntityEditCtrl_t::Attach(pal::gui::Window_t& dialog, std::int32_t id)
{
    QWidget* host = afx::GetDlgItem(dialog, id).GetWidget();
    if (!host) return false;
    // The edit fills the dialog item and follows it when the dialog is resized.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QTextEdit(host);
    edit_->setReadOnly(true);
    edit_->setAcceptRichText(false);
    layout->addWidget(edit_);
    return true;
}

void TextEntityEditCtrl_t::ShowTextEntities(const std::vector<TextEntity_t>& entities)
{
    if (!edit_) return;
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    for (const TextEntityParagraph_t& p : FormatTextEntities(entities)) {
        QTextBlockFormat block;
        block.setAlignment(p.align == TextEntityParagraph_t::kRight    ? Qt::AlignRight
                           : p.align == TextEntityParagraph_t::kCentre ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft);
        QTextCharFormat chars;
        chars.setFontFamilies({p.fixedPitch ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans")});
        // An entity starts in the (empty) block the previous one ended with.
        const QStringList lines = QString::fromStdString(LabelTextToUtf8(p.text)).split(QStringLiteral("\r\n"));
        for (int i = 0; i < lines.size(); ++i) {
            if (i == 0) cursor.setBlockFormat(block);
            else cursor.insertBlock(block, chars);
            cursor.insertText(lines[i], chars);  // plain text, never markup
        }
    }
}

ParagraphPropertiesDialog_t::ParagraphPropertiesDialog_t(std::string label, std::vector<TextEntity_t> entities,
                                                         std::optional<std::string> caption, pal::gui::Window_t* parent)
    : FeaturePropertiesDialog_t(kTemplate, {kLabel}, parent), caption_(std::move(caption)), label_(std::move(label)),
      entities_(std::move(entities))
{
}

bool ParagraphPropertiesDialog_t::OnInitDialog()
{
    FeaturePropertiesDialog_t::OnInitDialog();
    SetItemText(kLabel, label_);
    glo::Assert(text_.Attach(*this, kText), "MAP_ParagraphPropertiesDialog", 1);
    text_.ShowTextEntities(entities_);
    if (caption_) SetText(*caption_);
    AddAnchor(kLabel, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(kText, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(1, afx::kAnchorCenter, afx::kAnchorFar);
    RememberMinimumSize();
    return true;
}

} // namespace map
