#ifndef FND_SPELLFINDDIALOG_H
#define FND_SPELLFINDDIALOG_H
// FND_SpellFindDialog.h - a street chosen by spelling it: 350 ms after the user pauses typing,
// the list shows the index's streets whose names begin with the text (each name once, at most
// the count the user set, 1 to 5000, kept in "FindMaxAddressMatches"); OK or a double click
// takes the selected street.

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
