#ifndef FND_SPELLFINDDIALOG_H
#define FND_SPELLFINDDIALOG_H
// FND_SpellFindDialog.h - a street chosen by spelling it: 350 ms after the user pauses typing,
// the list shows the index's streets whose names begin with the text (each name once, at most
// the count the user set, 1 to 5000, kept in "FindMaxAddressMatches"); OK or a double click
// takes the selected street. A range error while the list fills (a damaged index) keeps what
// was listed up to there, selects its first name and says that no place was found (7215).

#include "fnd/FND_Registry.h"
#include "mpl/MPL_MapDirectory.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace fnd {

class SpellFindStreetDialog_t : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 350;
    SpellFindStreetDialog_t(mpl::MapDirectory_t& directory, Registry_t& settings, const std::string& text,
                            QWidget* parent = nullptr);

    QLineEdit* Spelling() const noexcept { return spelling_; }
    QListWidget* List() const noexcept { return list_; }
    QSpinBox* Maximum() const noexcept { return maximum_; }
    bool IsPending() const { return timer_.isActive(); }
    // Fills the list for the text now (the pause over).
    void RefreshList();
    // The chosen street's name after OK.
    const std::string& Chosen() const noexcept { return chosen_; }
    void accept() override;

    static std::function<int(SpellFindStreetDialog_t&)>& Runner();
    // Shows a message of the dialog (tests see it instead).
    static std::function<void(QWidget*, const QString&)>& Message();
    // The street names that begin with a text, at most max, each handed to add as it is found
    // (the index's streets; tests hand their own).
    using Names_t = std::function<void(mpl::MapDirectory_t& directory, const std::string& text, std::size_t max,
                                       const std::function<void(const std::string&)>& add)>;
    static Names_t& Names();

private:
    mpl::MapDirectory_t& directory_;
    Registry_t& settings_;
    QLineEdit* spelling_ = nullptr;
    QListWidget* list_ = nullptr;
    QSpinBox* maximum_ = nullptr;
    QPushButton* ok_ = nullptr;
    QTimer timer_;
    std::string chosen_;
};

} // namespace fnd

#endif
