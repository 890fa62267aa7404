// MAP_FeatureProperties.cpp - the feature property dialogs.

#include "map/draw/MAP_FeatureProperties.h"

#include "afx/AFX_InitControlMember.h"
#include "glo/GLO_Exception.h"

#include "map/draw/MAP_LabelDraw.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_Grid.h"
#include "geo/GEO_LatLon.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QCheckBox>
#include <QDate>
#include <QListWidget>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QWidget>

namespace map {

// Fills the property dialogs of map features from data handed to their constructors. Each
// constructor only stores its data; OnInitDialog runs the base class first and then writes the
// controls. FeaturePropertiesDialog_t adds white backgrounds and plain-text output for the dialogs
// derived from it, while the two dialogs built around a name and value list derive directly from
// the afx base. Those two refit their value column on resizing, but only once initialisation has
// finished. Long texts go through TextEntityEditCtrl_t, which must be attached to a dialog item
// before it can show anything.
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
        // An item without a widget is passed over, so one id set may name controls that have
        // nothing to paint.
        if (!w) continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        // A label does not paint its own background by default, so the palette colour alone would
        // not show.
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
    // FacilityChecks turns the flag word into pairs of control id and state. Both states are
    // written, so a box does not depend on how the template left it.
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

namespace {

// The height the list needs to show all its rows under its header.
int FeatNeededListHeight(QTreeWidget* tree)
{
    int rows = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) rows += tree->sizeHintForRow(i);
    const QHeaderView* header = tree->header();
    return rows + (header && !header->isHidden() ? header->sizeHint().height() : 0);
}

} // namespace

void FitNameValueColumns(pal::gui::ListView_t& list)
{
    QTreeWidget* tree = list.Tree();
    if (!tree || list.GetColumnCount() < 2) return;
    // The list's client width: inside its frame, less a vertical scroll bar when the rows do
    // not fit.
    int client = tree->contentsRect().width();
    // Example: contents 300 wide, rows that do not fit, a scroll bar of 16 and a first column of
    // 120 leave 300 - 16 - 120 = 164 for column 1. If only 40 were left and the header text needed
    // 60, the column would get 60 and the columns together would be wider than the client area.
    if (FeatNeededListHeight(tree) > tree->contentsRect().height())
        client -= tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    int others = 0;
    for (std::int32_t i = 0; i < list.GetColumnCount(); ++i)
        if (i != 1) others += list.GetColumnWidth(i);
    const int headerText = tree->header() ? tree->header()->sectionSizeHint(1) : 0;
    list.SetColumnWidth(1, std::max(client - others, headerText));
}

NameValuePropertiesDialog_t::NameValuePropertiesDialog_t(NameValueRows_t rows, pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kTemplate, parent), rows_(std::move(rows))
{
}

bool NameValuePropertiesDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    afx::InitControlMember(*this, kList, list_);
    // The columns are inserted below at fixed positions 0 and 1, so the list must come without
    // any.
    glo::Assert(list_.GetColumnCount() == 0, "MAP_NameValuePropertiesDialog", 1);
    if (QTreeWidget* tree = list_.Tree()) tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Measured in the list's own font, so the width follows the font size. It lasts only for
    // column 0, as FitNameValueColumns sets column 1 afterwards.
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
    // The order matters: shrinking needs the rows in place, and fitting needs the final height to
    // know whether a scroll bar takes width. The minimum size is remembered after the shrinking,
    // so it is the shrunken one.
    ShrinkToRows();
    FitNameValueColumns(list_);
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(1, afx::kAnchorCenter, afx::kAnchorFar);
    RememberMinimumSize();
    // Set last, so that a resize caused by ShrinkToRows does not fit the columns halfway through
    // the set-up.
    initialised_ = true;
    return true;
}

void NameValuePropertiesDialog_t::ShrinkToRows()
{
    QTreeWidget* tree = list_.Tree();
    pal::gui::Window_t& ok = afx::GetDlgItem(*this, 1);
    if (!tree || !ok.GetWidget()) return;
    const int needed = FeatNeededListHeight(tree);
    const int excess = tree->contentsRect().height() - needed;
    // Too many rows leave the dialog at its template size and the list scrolls. A list with no
    // rows and no visible header is left alone too.
    if (needed <= 0 || excess <= 0) return;
    // The window, the OK button and the list's bottom move up by the excess: the list keeps
    // its gap to the button and ends just below its last row.
    const pal::gui::Rect_t listRect = list_.GetRectInParent();
    const pal::gui::Rect_t okRect = ok.GetRectInParent();
    const pal::gui::Rect_t frame = GetWindowRect();
    MoveWindow({frame.left, frame.top, frame.right, frame.bottom - excess});
    ok.MoveWindow({okRect.left, okRect.top - excess, okRect.right, okRect.bottom - excess});
    list_.MoveWindow({listRect.left, listRect.top, listRect.right, listRect.bottom - excess});
}

void NameValuePropertiesDialog_t::OnSize(std::int32_t width, std::int32_t height)
{
    afx::NoRegDialog_t::OnSize(width, height);
    // Size messages may arrive before the list is attached and filled, hence the flag.
    if (initialised_) FitNameValueColumns(list_);
}

// Returns false when the item has no widget, and edit_ then stays null. The host owns both layout
// and edit as their Qt parent; edit_ is a QPointer and becomes null by itself when the host is
// destroyed.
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
    // Without a successful Attach this does nothing. Otherwise the text goes after what the edit
    // already holds, so a second call appends and does not replace.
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
            // The first line reformats the block the cursor is in instead of opening a new one,
            // which avoids a blank line between entities. If a text does not end in CR LF, the
            // next one continues in its last block and sets the alignment of that whole block.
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
    // The attaching happens inside the assertion's argument, so removing the assertion would also
    // remove the edit control. It must come before ShowTextEntities, which ignores its input while
    // there is no edit.
    glo::Assert(text_.Attach(*this, kText), "MAP_ParagraphPropertiesDialog", 1);
    text_.ShowTextEntities(entities_);
    if (caption_) SetText(*caption_);
    AddAnchor(kLabel, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(kText, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(1, afx::kAnchorCenter, afx::kAnchorFar);
    RememberMinimumSize();
    return true;
}

namespace {

std::string FeatShortDate(const ChartDate_t& d)
{
    const QDate date(d.year, d.month, d.day);
    // A date that does not exist, such as one with month 0 or 30 February, gives an empty text.
    if (!date.isValid()) return {};
    return QLocale::system().toString(date, QLocale::ShortFormat).toStdString();
}

// Fills a two-column name and value list.
void FeatFillRows(pal::gui::ListView_t& list, const NameValueRows_t& rows, int columnWidth, std::uint32_t nameHeader)
{
    glo::Assert(list.GetColumnCount() == 0, "MAP_FeatureProperties", 2);
    if (QTreeWidget* tree = list.Tree()) tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const auto& [sub, text] : {std::pair<std::int32_t, std::uint32_t>{0, nameHeader}, {1, 4465u}}) {
        pal::gui::ListColumn_t c;
        c.width = columnWidth;
        c.text = glo::LoadString(text);
        c.subItem = sub;
        list.InsertColumn(sub, c);
    }
    std::int32_t row = 0;
    for (const auto& [name, value] : rows) {
        list.InsertItem(row, name);
        list.SetItemText(row, 1, value);
        ++row;
    }
}

} // namespace

MarineChartPropertiesDialog_t::MarineChartPropertiesDialog_t(NameValueRows_t rows, std::vector<TextEntity_t> entities,
                                                             pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kTemplate, parent), rows_(std::move(rows)), entities_(std::move(entities))
{
}

NameValueRows_t MarineChartPropertiesDialog_t::RowsOf(const MarineChart_t& chart, mat::DepthUnits_t shown,
                                                     const geo::Grid_t* grid)
{
    // The chart's corner is a WGS 84 position; a grid that cannot express it (a zone grid near
    // a pole) leaves it in degrees and minutes.
    std::string position;
    if (grid) {
        try {
            // Only a position out of the grid's range is caught here; another exception reaches
            // the caller.
            position = grid->Format(geo::Position_t(chart.latitude, chart.longitude), geo::Wgs84Datum()).text;
        } catch (const glo::OutOfRange_t&) {
            position.clear();
        }
    }
    // True without a grid, after the grid refused the position, and also when it returned an empty
    // text.
    if (position.empty()) {
        const geo::LatLonDegMins_t degMins;
        // The coordinates are 32-bit fractions of a half circle, where 2^31 stands for 180
        // degrees: 536870912 (2^29) becomes 45 degrees.
        position = degMins.FormatDegrees(chart.latitude * (180.0 / 2147483648.0),
                                         chart.longitude * (180.0 / 2147483648.0));
    }
    return ChartRows(chart, shown, position, &FeatShortDate);
}

bool MarineChartPropertiesDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    glo::Assert(text_.Attach(*this, kText), "MAP_MarineChartPropertiesDialog", 1);
    text_.ShowTextEntities(entities_);
    afx::InitControlMember(*this, kList, list_);
    const int width = list_.GetWidget() ? list_.GetWidget()->fontMetrics().horizontalAdvance("XXXXXXXXXXXXXXX") : 100;
    FeatFillRows(list_, rows_, width, 4464);
    // Comes after the rows are in, since their total height decides whether room is left for a
    // scroll bar.
    FitNameValueColumns(list_);
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(kText, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(1, afx::kAnchorCenter, afx::kAnchorFar);
    RememberMinimumSize();
    initialised_ = true;
    return true;
}

void MarineChartPropertiesDialog_t::OnSize(std::int32_t width, std::int32_t height)
{
    afx::NoRegDialog_t::OnSize(width, height);
    // A resize during the set-up is skipped; OnInitDialog does the first fitting itself.
    if (initialised_) FitNameValueColumns(list_);
}

ExitPropertiesDialog_t::ExitPropertiesDialog_t(std::string title, std::string exitText, bool exitFlag,
                                               std::vector<ExitFacility_t> facilities, pal::gui::Window_t* parent)
    : FeaturePropertiesDialog_t(kTemplate, {kTitle, kExitText, kType, kPlace}, parent), title_(std::move(title)),
      exitText_(std::move(exitText)), exitFlag_(exitFlag), facilities_(std::move(facilities))
{
}

bool ExitPropertiesDialog_t::OnInitDialog()
{
    FeaturePropertiesDialog_t::OnInitDialog();
    SetItemText(kTitle, title_);
    SetItemText(kExitText, exitText_);
    pal::gui::Button_t flag;
    afx::InitControlMember(*this, kExitFlag, flag);
    flag.SetCheck(exitFlag_ ? 1 : 0);
    afx::InitControlMember(*this, kFacilities, list_);
    // The labels go in by the order of facilities_, because the list row is used directly as the
    // index into it.
    for (const ExitFacility_t& f : facilities_) list_.AddString(f.label);
    if (QListWidget* l = list_.List()) {
        // Row -1 means that nothing is selected, and the details shown last then remain. The list
        // widget is the context object, so the connection ends with it.
        QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
            if (row >= 0) ShowFacility(std::size_t(row));
        });
    }
    // The explicit call shows the first facility whether or not SetCurSel raises the signal;
    // showing it twice gives the same result. With no facilities the detail controls are not
    // written at all.
    if (!facilities_.empty()) {
        list_.SetCurSel(0);
        ShowFacility(0);
    }
    return true;
}

void ExitPropertiesDialog_t::ShowFacility(std::size_t index)
{
    if (index >= facilities_.size()) return;
    const ExitFacility_t& f = facilities_[index];
    // Bit n belongs to the control kFirstService + n. Flags 0x05 check 4538 and 4540 and clear the
    // other five boxes, so nothing remains from the facility shown before. Bits above 6 are
    // ignored.
    for (int bit = 0; bit < 7; ++bit) {
        pal::gui::Button_t box;
        afx::InitControlMember(*this, kFirstService + bit, box);
        box.SetCheck((f.serviceFlags >> bit & 1u) ? 1 : 0);
    }
    // Types 0 to 13 map to strings 4442 to 4455. The limit matters because the place strings begin
    // right after, at 4456; a higher type shows an empty text.
    SetItemText(kType, f.facilityType <= 13 ? glo::LoadString(4442u + f.facilityType) : std::string());
    std::string place;
    // Places 0 to 6 map to strings 4456 to 4462. A higher code, such as the default 7 of
    // ExitFacility_t, leaves the place empty and so clears the previous one.
    if (f.placeCode <= 6) {
        place = glo::LoadString(4456u + f.placeCode);
        // The first "%0" in the string is replaced by the exit's title. A string without it is
        // shown as loaded; the check is needed because replace throws for a position of npos.
        const auto at = place.find("%0");
        if (at != std::string::npos) place.replace(at, 2, title_);
    }
    SetItemText(kPlace, place);
}

} // namespace map
