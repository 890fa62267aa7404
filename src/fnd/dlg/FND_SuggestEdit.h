#ifndef FND_SUGGESTEDIT_H
#define FND_SUGGESTEDIT_H
// FND_SuggestEdit.h - an edit of the find pages that suggests the index's names while the user
// types: 250 ms after the last change (the pause restarts with every key) it asks its search
// for the names that begin with the text and lists them under the edit; a text that no name
// begins with is cut back to the longest part that one does, with a beep. Only a suggestion the
// user picks replaces what was typed.

#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QCompleter;
class QStringListModel;

namespace fnd {

class SuggestEdit_t : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 250;
    // The names that begin with a text, at most max of them (UTF-8).
    using Search_t = std::function<std::vector<std::string>(const std::string& text, std::size_t max)>;

    explicit SuggestEdit_t(QWidget* parent = nullptr);
    void SetSearch(Search_t search, std::size_t max, bool restrict);
    // Runs the pending search at once (tests, and Find pressed within the pause).
    void Flush();
    bool IsPending() const { return timer_.isActive(); }
    QStringList Suggestions() const;
    // The list the suggestions show in (none before the first).
    QAbstractItemView* Popup() const;

private:
    void OnEdited();
    void Suggest();

    Search_t search_;
    std::size_t max_ = 5;
    bool restrict_ = true;
    QTimer timer_;
    QCompleter* completer_ = nullptr;
    QStringListModel* model_ = nullptr;
};

} // namespace fnd

#endif
