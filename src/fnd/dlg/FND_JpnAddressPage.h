#ifndef FND_JPNADDRESSPAGE_H
#define FND_JPNADDRESSPAGE_H
// FND_JpnAddressPage.h - the Japanese address page of find by name: prefecture, city and
// housing area, each typed by its reading and picked from the places the map's tables suggest.
// A choice narrows the next field (the city field offers the chosen prefecture's cities, the
// housing-area field the chosen city's areas); a change clears the fields below it. Find lists
// the housing areas below what is chosen.

#include "fnd/FND_JpnAddressSearch.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <vector>

class QCompleter;
class QLabel;
class QStringListModel;

namespace fnd {

// One field: the typed reading is cut back to what the level accepts (with a beep), the places
// it selects are listed under it (written name and reading), the first of them, or the one
// picked from the list, is the field's choice.
class JpnPlaceEdit_t : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 150;
    JpnPlaceEdit_t(std::shared_ptr<mpl::Map_t> map, JpnLevel_t level, std::size_t maxSuggestions, QWidget* parent = nullptr);

    // The record number chosen, 0 for none.
    std::uint32_t Chosen() const noexcept { return chosen_; }
    const std::vector<JpnPlace_t>& Suggestions() const noexcept { return places_; }
    // The parent whose children the field offers (a prefecture, a city; 0 offers none).
    void SetParent(std::uint32_t parent) { parent_ = parent; }
    std::uint32_t Parent() const noexcept { return parent_; }
    // Empties the field without telling anyone.
    void ClearValue();
    // Takes the i-th suggestion as the choice (a pick from the list).
    void Pick(int index);

signals:
    // The text was changed by the user (after the cut and the new suggestions).
    void Changed();
    // A place was picked from the list, or the field was left with a choice.
    void Settled();

private:
    void OnEdited();
    void Restrict();
    void Fill();

    std::shared_ptr<mpl::Map_t> map_;
    JpnLevel_t level_;
    std::size_t max_;
    std::uint32_t parent_ = 0;
    std::uint32_t chosen_ = 0;
    std::vector<JpnPlace_t> places_;
    QStringListModel* model_ = nullptr;
    QCompleter* completer_ = nullptr;
};

class JpnAddressPage_t : public QWidget {
    Q_OBJECT
public:
    JpnAddressPage_t(std::shared_ptr<mpl::Map_t> map, std::size_t maxSuggestions, QWidget* parent = nullptr);

    JpnPlaceEdit_t* Prefecture() const noexcept { return edits_[0]; }
    JpnPlaceEdit_t* City() const noexcept { return edits_[1]; }
    JpnPlaceEdit_t* HousingArea() const noexcept { return edits_[2]; }
    // The housing areas below the choices, at most limit of them.
    std::vector<FindResult_t> Find(std::size_t limit) const;

private:
    void OnChanged(int level);
    void OnSettled(int level);

    std::shared_ptr<mpl::Map_t> map_;
    JpnPlaceEdit_t* edits_[3] = {};
    QLabel* names_[3] = {};
};

} // namespace fnd

#endif
