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

// Codes from here to kWithinLabel are string ids that ResourceText turns into the window title and
// the row labels.
constexpr std::uint32_t kFavoriteTitle = 7223;
constexpr std::uint32_t kNameLabel = 9060;
constexpr std::uint32_t kCategoryLabel = 477;
constexpr std::uint32_t kTextLabel = 7226;
constexpr std::uint32_t kWithinLabel = 7225;
// Counted in the user's large unit, not in metres: with kilometres 5.0 stands for 5000 metres. It
// is both the distance of a new favourite and the fallback for distance text that cannot be read.
constexpr double kNewFavoriteUnits = 5.0;

// Fixed entries come first, in the order given and past the filter; the sorted ones follow by
// name, and those the filter rejects are left out. The sorted list is taken by value because it is
// reordered here.
void FillComboFromLists(QComboBox* combo, const std::locale& locale, const mpl::DisplayList_t& fixed,
                        mpl::DisplayList_t sorted, const mpl::ItemFilterFunctorIntf_t& filter)
{
    // Clearing and filling would otherwise emit currentIndexChanged for half-built lists, and the
    // handlers would overwrite the chosen type or subtype. Both ways out of the function must
    // unblock the signals again.
    combo->blockSignals(true);
    combo->clear();
    if (fixed.empty() && sorted.empty()) {
        combo->setEnabled(false);
        combo->blockSignals(false);
        return;
    }
    // The names are ordered without regard to case under the given locale; equal names keep the
    // order in which the tree gave them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return mpl::LessNoCase(a.second, b.second, locale); });
    for (const auto& [code, name] : fixed) combo->addItem(QString::fromStdString(name), QVariant(qint64(code)));
    for (const auto& [code, name] : sorted)
        if (filter(code)) combo->addItem(QString::fromStdString(name), QVariant(qint64(code)));
    // A list of one or two entries is treated as no choice: one fixed entry and one that passes
    // the filter make 2, so the combo is emptied and disabled, while a third entry keeps it.
    // Callers must therefore cope with a combo that has no current index.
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

// The type must be a child of the tree's root, otherwise the assertion fails; Fill meets this by
// checking the pair with IsValid first.
void FillSubcategoryCombo(QComboBox* combo, std::int32_t type, const mpl::SearchParameters_t& tree,
                          const mpl::ItemFilterFunctorIntf_t& filter, const std::locale& locale)
{
    const mpl::ItemComponent_t* node = tree.Root().FindChild(static_cast<mpl::Items_t>(type));
    glo::Assert(node != nullptr, __FILE__, __LINE__);
    mpl::DisplayList_t fixed, sorted;
    node->AppendChildrenTo(fixed, sorted);
    FillComboFromLists(combo, locale, fixed, std::move(sorted), filter);
}

// A code the combo does not hold gives index -1, which leaves nothing selected. Signals stay
// blocked, so the caller has to set its own type or subtype field to match.
void SelectComboCode(QComboBox* combo, std::int32_t code)
{
    const int index = combo->findData(QVariant(qint64(code)));
    combo->blockSignals(true);
    combo->setCurrentIndex(index);
    combo->blockSignals(false);
}

// The filter is built on the first call and lives until the program ends, so callers may keep the
// reference.
const mpl::ItemFilterFunctorIntf_t& GetNearestFilter()
{
    static const mpl::NearestFilterFunctor_t filter;
    return filter;
}

// Without a unit converter the distance counts in kilometres: 1000 metres per unit here and "km"
// in Name. The two fallbacks must stay in step, or the number shown would not fit its label.
double DistanceUnit_t::MetresPerUnit() const
{
    return units ? units->LargeToBase(1.0) : 1000.0;
}

QString DistanceUnit_t::Name() const
{
    return units ? QString::fromStdString(units->GetLargeAbbreviation()) : QStringLiteral("km");
}

SearchFields_t::SearchFields_t(QWidget* owner, const mpl::SearchParameters_t& tree, DistanceUnit_t unit, double fallbackUnits)
    : typeCombo(new QComboBox(owner)),
      subtypeCombo(new QComboBox(owner)),
      distanceEdit(new QLineEdit(owner)),
      unitLabel(new QLabel(owner)),
      text(new QLineEdit(owner)),
      tree_(tree),
      unit_(unit),
      fallbackUnits_(fallbackUnits)
{
    typeCombo->setObjectName("6250");
    subtypeCombo->setObjectName("6251");
    distanceEdit->setObjectName("6256");
    unitLabel->setObjectName("6257");
    text->setObjectName("6258");
    // The handlers capture this object, while the connection lives as long as the owner widget, so
    // the fields must stay at their address until the owner goes. An index of -1 leaves the last
    // subtype in place.
    QObject::connect(subtypeCombo, &QComboBox::currentIndexChanged, owner, [this](int index) {
        if (index >= 0) subtype = static_cast<std::int32_t>(subtypeCombo->itemData(index).toLongLong());
    });
    QObject::connect(distanceEdit, &QLineEdit::editingFinished, owner, [this] { ApplyDistance(); });
}

// A caller with a text row of its own passes it as textRow; without one the plain text edit takes
// that row.
void SearchFields_t::AddRows(QFormLayout* form, std::uint32_t textLabel, QLayout* textRow)
{
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(distanceEdit, 1);
    distanceRow->addWidget(unitLabel);
    form->addRow(ResourceText(kCategoryLabel), typeCombo);
    form->addRow(QString(), subtypeCombo);
    form->addRow(ResourceText(kWithinLabel), distanceRow);
    if (textRow != nullptr) form->addRow(ResourceText(textLabel), textRow);
    else form->addRow(ResourceText(textLabel), text);
}

// Type and subtype must be set before this runs. A pair the tree rejects becomes 206 and 250, and
// the subcategories are filled for the type that results from this check.
void SearchFields_t::Fill()
{
    if (!tree_.IsValid(static_cast<mpl::Items_t>(type), static_cast<mpl::Items_t>(subtype), GetNearestFilter())) {
        type = 206;
        subtype = 250;
    }
    FillCategoryCombo(typeCombo, tree_, GetNearestFilter(), std::locale());
    FillSubcategoryCombo(subtypeCombo, type, tree_, GetNearestFilter(), std::locale());
    SelectComboCode(typeCombo, type);
    SelectComboCode(subtypeCombo, subtype);
}

// Takes over the category picked in the combo and returns whether it changed. No selection or the
// same category changes nothing, so the subtype already chosen survives.
bool SearchFields_t::TakeType()
{
    const int index = typeCombo->currentIndex();
    if (index < 0) return false;
    const auto chosen = static_cast<std::int32_t>(typeCombo->itemData(index).toLongLong());
    if (chosen == type) return false;
    type = chosen;
    FillSubcategoryCombo(subtypeCombo, type, tree_, GetNearestFilter(), std::locale());
    // The old subtype belongs to the previous category, so the new one's default replaces it. It
    // is set by hand because the refill and the selection run with signals blocked and the subtype
    // handler does not see them.
    subtype = static_cast<std::int32_t>(tree_.DefaultSubItem(static_cast<mpl::Items_t>(type)));
    SelectComboCode(subtypeCombo, subtype);
    return true;
}

void SearchFields_t::ShowDistance()
{
    distanceEdit->blockSignals(true);
    // The field holds metres and the edit shows units with two decimals: 5000 metres at 1000 per
    // unit read 5.00.
    distanceEdit->setText(QString::number(distance / unit_.MetresPerUnit(), 'f', 2));
    distanceEdit->blockSignals(false);
    unitLabel->setText(unit_.Name());
}

// Turns the typed text into metres. Text that is no number, or that parses to an infinity or
// not-a-number, gives the fallback distance and not the previous one; the edit is then rewritten
// so that it shows the value really in use.
void SearchFields_t::ApplyDistance()
{
    bool ok = false;
    const double units = distanceEdit->text().trimmed().toDouble(&ok);
    distance = ok && std::isfinite(units) ? TypedDistance(units, unit_.MetresPerUnit())
                                          : QuantiseDistance(fallbackUnits_ * unit_.MetresPerUnit());
    ShowDistance();
}

FavoriteDialog_t::FavoriteDialog_t(DistanceUnit_t unit, QWidget* parent)
    : QDialog(parent), fields_(this, tree_, unit, kNewFavoriteUnits)
{
    Build(Favorite_t(std::string(), 206, 250, QuantiseDistance(kNewFavoriteUnits * unit.MetresPerUnit()), {}));
}

FavoriteDialog_t::FavoriteDialog_t(const Favorite_t& favorite, DistanceUnit_t unit, QWidget* parent)
    : QDialog(parent), fields_(this, tree_, unit, kNewFavoriteUnits)
{
    // An existing favourite brings its own distance, yet unreadable text in the edit still falls
    // back to the 5 units of a new one.
    Build(favorite);
}

// Copies the favourite into the fields first, since Fill checks and selects the type and subtype
// and ShowDistance prints the distance found there.
void FavoriteDialog_t::Build(const Favorite_t& favorite)
{
    setObjectName("6214");
    setWindowTitle(ResourceText(kFavoriteTitle));
    favoriteName_ = favorite.name;
    fields_.type = favorite.type;
    fields_.subtype = favorite.subtype;
    fields_.distance = favorite.distance;
    fields_.text->setText(QString::fromStdString(favorite.searchText));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(favorite.name));
    name_->setObjectName("6259");
    form->addRow(ResourceText(kNameLabel), name_);
    fields_.AddRows(form, kTextLabel);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    // The name edit got its text before textChanged was connected, so the first state of the OK
    // button is set here; the handler below keeps it in step afterwards.
    ok_->setEnabled(!favoriteName_.empty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The distance text is read once more before closing, so that GetFavorite returns what the
        // edit holds at that moment.
        fields_.ApplyDistance();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        favoriteName_ = text.toStdString();
        ok_->setEnabled(!favoriteName_.empty());
    });
    fields_.Fill();
    // Connected after Fill, when the combo already shows the favourite's category.
    connect(fields_.typeCombo, &QComboBox::currentIndexChanged, this, [this] { fields_.TakeType(); });
    fields_.ShowDistance();
}

// The distance is the last one applied, not the raw edit text; name and search text are returned
// untrimmed.
Favorite_t FavoriteDialog_t::GetFavorite() const
{
    return Favorite_t(favoriteName_, fields_.type, fields_.subtype, fields_.distance, fields_.text->text().toStdString());
}

// Returns the stored function by reference, so assigning to it replaces the way the dialog is run
// for all who call through it; by default that is a modal exec.
std::function<int(FavoriteDialog_t&)>& FavoriteDialog_t::Runner()
{
    static std::function<int(FavoriteDialog_t&)> runner = [](FavoriteDialog_t& d) { return d.exec(); };
    return runner;
}

} // namespace fnd
