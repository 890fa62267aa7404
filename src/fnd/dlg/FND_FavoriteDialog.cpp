// FND_FavoriteDialog.cpp - the favourite dialog, the category combo boxes and the distance unit
// of the nearest dialogs.

#include "fnd/dlg/FND_NearestDialog.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverter.h"
#include "win/WIN_Resource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace fnd {

namespace {

constexpr std::uint32_t kFavoriteTitle = 7223;
constexpr double kNewFavoriteUnits = 5.0;

QString FavText(std::uint32_t id)
{
    return QString::fromStdString(win::LoadResourceString(id, __FILE__, __LINE__).GetText());
}

void FillComboFromLists(QComboBox* combo, const std::locale& locale, const mpl::DisplayList_t& fixed,
                        mpl::DisplayList_t sorted, const mpl::ItemFilterFunctorIntf_t& filter)
{
    combo->blockSignals(true);
    combo->clear();
    if (fixed.empty() && sorted.empty()) {
        combo->setEnabled(false);
        combo->blockSignals(false);
        return;
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return mpl::LessNoCase(a.second, b.second, locale); });
    for (const auto& [code, name] : fixed) combo->addItem(QString::fromStdString(name), QVariant(qint64(code)));
    for (const auto& [code, name] : sorted)
        if (filter(code)) combo->addItem(QString::fromStdString(name), QVariant(qint64(code)));
    if (combo->count() > 2) {
        combo->setEnabled(true);
        // The list drops as wide as its longest entry.
        int widest = 0;
        const QFontMetrics metrics(combo->font());
        for (int i = 0; i < combo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)) + 24);
        combo->view()->setMinimumWidth(widest);
        combo->setCurrentIndex(0);
    } else {
        combo->clear();
        combo->setEnabled(false);
    }
    combo->blockSignals(false);
}

} // namespace

void FillCategoryCombo(QComboBox* combo, const mpl::SearchParameters_t& tree, const mpl::ItemFilterFunctorIntf_t& filter,
                       const std::locale& locale)
{
    mpl::DisplayList_t fixed, sorted;
    tree.Root().AppendChildrenTo(fixed, sorted);
    FillComboFromLists(combo, locale, fixed, std::move(sorted), filter);
}

void FillSubcategoryCombo(QComboBox* combo, std::int32_t type, const mpl::SearchParameters_t& tree,
                          const mpl::ItemFilterFunctorIntf_t& filter, const std::locale& locale)
{
    const mpl::ItemComponent_t* node = tree.Root().FindChild(static_cast<mpl::Items_t>(type));
    glo::Assert(node != nullptr, __FILE__, __LINE__);
    mpl::DisplayList_t fixed, sorted;
    node->AppendChildrenTo(fixed, sorted);
    FillComboFromLists(combo, locale, fixed, std::move(sorted), filter);
}

void SelectComboCode(QComboBox* combo, std::int32_t code)
{
    const int index = combo->findData(QVariant(qint64(code)));
    combo->blockSignals(true);
    combo->setCurrentIndex(index);
    combo->blockSignals(false);
}

const mpl::ItemFilterFunctorIntf_t& GetNearestFilter()
{
    static const mpl::NearestFilterFunctor_t filter;
    return filter;
}

double DistanceUnit_t::MetresPerUnit() const
{
    return units ? units->LargeToBase(1.0) : 1000.0;
}

QString DistanceUnit_t::Name() const
{
    return units ? QString::fromStdString(units->GetLargeAbbreviation()) : QStringLiteral("km");
}

FavoriteDialog_t::FavoriteDialog_t(DistanceUnit_t unit, QWidget* parent)
    : QDialog(parent), unit_(unit), favorite_(std::string(), 206, 250, QuantiseDistance(kNewFavoriteUnits * unit.MetresPerUnit()), {})
{
    Build();
}

FavoriteDialog_t::FavoriteDialog_t(const Favorite_t& favorite, DistanceUnit_t unit, QWidget* parent)
    : QDialog(parent), unit_(unit), favorite_(favorite)
{
    if (!tree_.IsValid(static_cast<mpl::Items_t>(favorite_.type), static_cast<mpl::Items_t>(favorite_.subtype), GetNearestFilter())) {
        favorite_.type = 206;
        favorite_.subtype = 250;
    }
    Build();
}

void FavoriteDialog_t::Build()
{
    setObjectName("6214");
    setWindowTitle(FavText(kFavoriteTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(favorite_.name));
    name_->setObjectName("6259");
    typeCombo_ = new QComboBox;
    typeCombo_->setObjectName("6250");
    subtypeCombo_ = new QComboBox;
    subtypeCombo_->setObjectName("6251");
    distanceEdit_ = new QLineEdit;
    distanceEdit_->setObjectName("6256");
    unitLabel_ = new QLabel;
    unitLabel_->setObjectName("6257");
    text_ = new QLineEdit(QString::fromStdString(favorite_.searchText));
    text_->setObjectName("6258");
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(distanceEdit_, 1);
    distanceRow->addWidget(unitLabel_);
    form->addRow(FavText(9060), name_);
    form->addRow(FavText(477), typeCombo_);
    form->addRow(QString(), subtypeCombo_);
    form->addRow(FavText(7225), distanceRow);
    form->addRow(FavText(478), text_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setEnabled(!favorite_.name.empty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        ApplyDistance();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        favorite_.name = text.toStdString();
        ok_->setEnabled(!favorite_.name.empty());
    });
    FillCategoryCombo(typeCombo_, tree_, GetNearestFilter(), std::locale());
    FillSubcategoryCombo(subtypeCombo_, favorite_.type, tree_, GetNearestFilter(), std::locale());
    SelectComboCode(typeCombo_, favorite_.type);
    SelectComboCode(subtypeCombo_, favorite_.subtype);
    connect(typeCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        const auto type = static_cast<std::int32_t>(typeCombo_->itemData(index).toLongLong());
        if (type == favorite_.type) return;
        favorite_.type = type;
        FillSubcategoryCombo(subtypeCombo_, type, tree_, GetNearestFilter(), std::locale());
        favorite_.subtype = static_cast<std::int32_t>(tree_.DefaultSubItem(static_cast<mpl::Items_t>(type)));
        SelectComboCode(subtypeCombo_, favorite_.subtype);
    });
    connect(subtypeCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) favorite_.subtype = static_cast<std::int32_t>(subtypeCombo_->itemData(index).toLongLong());
    });
    connect(distanceEdit_, &QLineEdit::editingFinished, this, &FavoriteDialog_t::ApplyDistance);
    ShowDistance();
}

void FavoriteDialog_t::ShowDistance()
{
    distanceEdit_->blockSignals(true);
    distanceEdit_->setText(QString::number(favorite_.distance / unit_.MetresPerUnit(), 'f', 2));
    distanceEdit_->blockSignals(false);
    unitLabel_->setText(unit_.Name());
}

void FavoriteDialog_t::ApplyDistance()
{
    bool ok = false;
    const double units = distanceEdit_->text().trimmed().toDouble(&ok);
    favorite_.distance = ok && std::isfinite(units) ? TypedDistance(units, unit_.MetresPerUnit())
                                                   : QuantiseDistance(kNewFavoriteUnits * unit_.MetresPerUnit());
    ShowDistance();
}

Favorite_t FavoriteDialog_t::GetFavorite() const
{
    Favorite_t favorite = favorite_;
    favorite.searchText = text_->text().toStdString();
    return favorite;
}

std::function<int(FavoriteDialog_t&)>& FavoriteDialog_t::Runner()
{
    static std::function<int(FavoriteDialog_t&)> runner = [](FavoriteDialog_t& d) { return d.exec(); };
    return runner;
}

} // namespace fnd
