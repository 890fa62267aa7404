#ifndef FND_PAGELOCATION_H
#define FND_PAGELOCATION_H
// FND_PageLocation.h - the place of the address and intersection pages: a city, a state and a
// country edit over the map directory, each suggesting the index's names while the user types.
// Each edit holds a value: the name of the index's entry its text named when the user left it
// (typed text that names no entry never becomes a value; the edit shows the value again), empty
// when it was emptied. The values are what the search narrows by; Find writes them to the find
// settings ("AddressCityName", "StateEditName", "CountryEditName"), Clear empties them without
// writing. When the page is shown the stored values come back, each only when the index still
// has that entry (another product's city is dropped, and the setting emptied at once). An edit
// of a kind of place the index does not hold is disabled and holds no value. The page's form
// takes the edits; those it never took go with the location.

#include "fnd/FND_Registry.h"
#include "fnd/dlg/FND_SuggestEdit.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mpl {
class MapDirectory_t;
}

namespace fnd {

class PageLocation_t : public QObject {
    Q_OBJECT
public:
    enum Field_e { kCity = 0, kState = 1, kCountry = 2 };

    PageLocation_t(mpl::MapDirectory_t& directory, Registry_t& settings, std::size_t maxSuggestions, QObject* parent = nullptr);
    ~PageLocation_t() override;

    SuggestEdit_t* Edit(Field_e field) const noexcept { return fields_[field].edit; }
    const std::string& Value(Field_e field) const noexcept { return fields_[field].value; }

    // The stored values shown again (the page shown).
    void Restore();
    // Each edit taken as if the user left it (before a search).
    void Leave();
    // Find: the values written to the settings.
    void Store();
    // Clear: the edits and values emptied; the settings keep what was written.
    void Clear();

    // The name of the entry a text names in the index (the search's first name, when it is the
    // whole text in the index's order), or empty.
    std::string EntryNamed(Field_e field, const std::string& text) const;

private:
    using Search_t = std::function<std::vector<std::string>(const std::string&, std::size_t)>;
    struct Field_t {
        QPointer<SuggestEdit_t> edit;
        win::RegValue_t<std::string>* setting = nullptr;
        Search_t search;
        std::string value;
    };
    void Leave(Field_t& field);
    void Disable(Field_t& field);

    mpl::MapDirectory_t& directory_;
    Field_t fields_[3];
};

} // namespace fnd

#endif
