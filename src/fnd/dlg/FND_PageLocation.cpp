// FND_PageLocation.cpp - the city, state and country of the address and intersection pages.

#include "fnd/dlg/FND_PageLocation.h"

#include "fnd/FND_NameSearch.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_MapDirectory.h"
#include "pal/PAL_CodePage.h"

namespace fnd {

namespace {

// Whether the index holds places of the field's kind at all (an index that cannot say: it does).
bool DirectoryHolds(mpl::MapDirectory_t& directory, PageLocation_t::Field_e field)
{
    try {
        switch (field) {
        case PageLocation_t::kCity: return !directory.FindCities(std::string(), 1).empty();
        case PageLocation_t::kState: return !directory.Regions().empty();
        case PageLocation_t::kCountry: return !directory.Countries().empty();
        }
    } catch (const glo::Exception_t&) {
        return true;
    }
    return true;
}

} // namespace

PageLocation_t::PageLocation_t(mpl::MapDirectory_t& directory, Registry_t& settings, std::size_t maxSuggestions, QObject* parent)
    : QObject(parent), directory_(directory)
{
    fields_[kCity].setting = &settings.addressCityName;
    fields_[kCity].search = [this](const std::string& text, std::size_t n) { return CityNames(directory_, text, n); };
    fields_[kState].setting = &settings.stateEditName;
    fields_[kState].search = [this](const std::string& text, std::size_t n) { return PlaceNames(directory_, text, n, true); };
    fields_[kCountry].setting = &settings.countryEditName;
    fields_[kCountry].search = [this](const std::string& text, std::size_t n) { return PlaceNames(directory_, text, n, false); };
    const char* ids[] = {"6291", "6292", "6293"};
    for (int i = 0; i < 3; ++i) {
        Field_t& field = fields_[i];
        field.edit = new SuggestEdit_t;
        field.edit->setObjectName(ids[i]);
        field.edit->SetSearch(field.search, maxSuggestions, true);
        field.value = field.setting->Get();
        connect(field.edit, &QLineEdit::editingFinished, this, [this, i] { Leave(fields_[i]); });
        if (!DirectoryHolds(directory_, static_cast<Field_e>(i))) Disable(field);
    }
    Restore();
}

PageLocation_t::~PageLocation_t()
{
    // An edit no form took has no parent to delete it.
    for (Field_t& field : fields_)
        if (field.edit && !field.edit->parent()) delete field.edit;
}

void PageLocation_t::Disable(Field_t& field)
{
    field.edit->clear();
    field.edit->setEnabled(false);
    field.value.clear();
}

std::string PageLocation_t::EntryNamed(Field_e field, const std::string& text) const
{
    if (text.empty()) return std::string();
    std::vector<std::string> names;
    try {
        names = fields_[field].search(text, 1);
    } catch (const glo::Exception_t&) {
        return std::string();
    }
    if (names.empty()) return std::string();
    const std::uint16_t codePage = directory_.GetCodePage();
    const std::string typed = pal::FromUtf8(codePage, text), found = pal::FromUtf8(codePage, names.front());
    return mpl::LabelEqual(directory_.GetSortTable(), found, typed) ? names.front() : std::string();
}

void PageLocation_t::Restore()
{
    for (int i = 0; i < 3; ++i) {
        Field_t& field = fields_[i];
        if (!field.edit->isEnabled()) continue;
        if (field.value.empty()) {
            field.edit->clear();
            continue;
        }
        const std::string entry = EntryNamed(static_cast<Field_e>(i), field.value);
        if (entry.empty()) {
            // No longer a place of this index: dropped, in the settings too.
            field.value.clear();
            field.edit->clear();
            field.setting->Set(std::string());
            continue;
        }
        field.edit->setText(QString::fromStdString(entry));
    }
}

void PageLocation_t::Leave(Field_t& field)
{
    if (!field.edit->isEnabled()) return;
    const std::string text = field.edit->text().trimmed().toStdString();
    if (text.empty()) {
        field.value.clear();
        return;
    }
    const std::string entry = EntryNamed(static_cast<Field_e>(&field - fields_), text);
    if (!entry.empty()) field.value = entry;
    // What the search narrows by is what the edit shows.
    field.edit->setText(QString::fromStdString(field.value));
}

void PageLocation_t::Leave()
{
    for (Field_t& field : fields_) {
        field.edit->Flush();
        Leave(field);
    }
}

void PageLocation_t::Store()
{
    for (Field_t& field : fields_) field.setting->Set(field.value);
}

void PageLocation_t::Clear()
{
    for (Field_t& field : fields_) {
        field.value.clear();
        field.edit->clear();
    }
}

} // namespace fnd
