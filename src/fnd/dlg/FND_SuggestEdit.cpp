#include "fnd/dlg/FND_SuggestEdit.h"

#include "fnd/FND_NameSearch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QStringListModel>

namespace fnd {

SuggestEdit_t::SuggestEdit_t(QWidget* parent) : QLineEdit(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &SuggestEdit_t::Suggest);
    connect(this, &QLineEdit::textEdited, this, &SuggestEdit_t::OnEdited);
    model_ = new QStringListModel(this);
    completer_ = new QCompleter(model_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    // The list is only shown beside the edit: a row the pointer or the arrow keys mark, or a new
    // list arriving while one is marked, leaves the typed text alone; a row picked (a click,
    // Enter) becomes the text.
    completer_->setWidget(this);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& chosen) {
        timer_.stop();
        setText(chosen);
    });
}

void SuggestEdit_t::SetSearch(Search_t search, std::size_t max, bool restrict)
{
    search_ = std::move(search);
    max_ = std::max<std::size_t>(max, 1);
    restrict_ = restrict;
}

void SuggestEdit_t::OnEdited()
{
    timer_.start();
}

void SuggestEdit_t::Flush()
{
    if (timer_.isActive()) {
        timer_.stop();
        Suggest();
    }
}

QStringList SuggestEdit_t::Suggestions() const
{
    return model_->stringList();
}

QAbstractItemView* SuggestEdit_t::Popup() const
{
    return completer_->popup();
}

void SuggestEdit_t::Suggest()
{
    if (!search_) return;
    std::string text = this->text().toStdString();
    std::vector<std::string> names = text.empty() ? std::vector<std::string>() : search_(text, max_);
    if (names.empty() && !text.empty() && restrict_) {
        const std::string kept =
            RestrictText(text, [this](const std::string& part) { return !search_(part, 1).empty(); });
        if (kept != text) {
            QApplication::beep();
            setText(QString::fromStdString(kept));
            text = kept;
            names = text.empty() ? std::vector<std::string>() : search_(text, max_);
        }
    }
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    model_->setStringList(list);
    if (!list.isEmpty() && hasFocus() && !(list.size() == 1 && list.front() == this->text())) completer_->complete();
}

} // namespace fnd
