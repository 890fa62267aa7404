// FND_JpnAddressPage.cpp - the Japanese address page of find by name.

#include "fnd/dlg/FND_JpnAddressPage.h"

#include "glo/GLO_Exception.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringListModel>

namespace fnd {

// The limit is raised to at least 1 because Fill takes the first suggestion as the choice.
JpnPlaceEdit_t::JpnPlaceEdit_t(std::shared_ptr<mpl::Map_t> map, JpnLevel_t level, std::size_t maxSuggestions,
                               QWidget* parent)
    : QLineEdit(parent), map_(std::move(map)), level_(level), max_(std::max<std::size_t>(maxSuggestions, 1))
{
    model_ = new QStringListModel(this);
    completer_ = new QCompleter(model_, this);
    // Fill has already matched the rows, and they begin with the display name, not the typed
    // value, so filtering by the completer could drop them. Unfiltered rows also keep the order of
    // places_, which lets Pick use the row as an index.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setWidget(this);
    // textEdited reports typing only. The setText calls in Restrict and Pick therefore do not lead
    // back into OnEdited.
    connect(this, &QLineEdit::textEdited, this, &JpnPlaceEdit_t::OnEdited);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { Pick(index.row()); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (chosen_ != 0) emit Settled();
    });
}

void JpnPlaceEdit_t::ClearValue()
{
    // Keeps the clearing silent for listeners. The page clears the name label itself, and parent_
    // stays until SetParent is called.
    const QSignalBlocker quiet(this);
    clear();
    places_.clear();
    model_->setStringList({});
    chosen_ = 0;
}

void JpnPlaceEdit_t::Pick(int index)
{
    // Guards against a row that places_ no longer holds.
    if (index < 0 || static_cast<std::size_t>(index) >= places_.size()) return;
    const JpnPlace_t place = places_[static_cast<std::size_t>(index)];
    setText(QString::fromStdString(place.value));
    chosen_ = place.number;
    emit Settled();
}

// Restrict goes first because Fill searches with the corrected text. Changed is sent last, even
// after an error, so the page sees the final choice.
void JpnPlaceEdit_t::OnEdited()
{
    try {
        Restrict();
        Fill();
    } catch (const glo::Exception_t&) {
        // A damaged table suggests nothing and chooses nothing.
        places_.clear();
        model_->setStringList({});
        chosen_ = 0;
    }
    emit Changed();
}

void JpnPlaceEdit_t::Restrict()
{
    // The typed text in upper case, cut to its longest part the level accepts.
    const QString typed = text().left(kMaxChars).toUpper();
    const int caret = std::min<int>(cursorPosition(), static_cast<int>(typed.size()));
    bool beep = false;
    // The caret is passed as a count of code points, not UTF-16 units: a character stored as a
    // surrogate pair counts as one.
    const std::string kept = JpnRestrictText(*map_, level_, parent_, typed.toStdString(),
                                             static_cast<std::size_t>(typed.left(caret).toStdU32String().size()), beep);
    if (beep) QApplication::beep();
    const QString keptText = QString::fromStdString(kept);
    if (keptText != text()) {
        // Read before setText, which moves the cursor to the end. A cursor at 5 in a text cut to 4
        // characters goes to 4.
        const int at = std::min<int>(cursorPosition(), static_cast<int>(keptText.size()));
        setText(keptText);
        setCursorPosition(at);
    }
}

void JpnPlaceEdit_t::Fill()
{
    // An empty field lists nothing and chooses nothing.
    places_ = text().isEmpty() ? std::vector<JpnPlace_t>() : JpnSuggestions(*map_, level_, parent_, text().toStdString(), max_);
    QStringList rows;
    for (const JpnPlace_t& p : places_)
        rows << QString::fromStdString(p.display) + QStringLiteral("  ") + QString::fromStdString(p.value);
    model_->setStringList(rows);
    // The first suggestion counts as chosen without being picked. With places numbered 7 and 9 the
    // choice is 7 until Pick(1) makes it 9.
    chosen_ = places_.empty() ? 0 : places_.front().number;
    if (!rows.isEmpty() && hasFocus()) completer_->complete();
}

JpnAddressPage_t::JpnAddressPage_t(std::shared_ptr<mpl::Map_t> map, std::size_t maxSuggestions, QWidget* parent)
    : QWidget(parent), map_(std::move(map))
{
    setObjectName("6215");
    auto* form = new QFormLayout(this);
    const char* ids[3] = {"6284", "6285", "6286"};
    const QString captions[3] = {tr("&Prefecture:"), tr("C&ity:"), tr("&Housing area:")};
    // The level is both the JpnLevel_t value and the index into edits_ and names_, so the order of
    // ids and captions must match it.
    for (int level = 0; level < 3; ++level) {
        edits_[level] = new JpnPlaceEdit_t(map_, static_cast<JpnLevel_t>(level), maxSuggestions);
        edits_[level]->setObjectName(ids[level]);
        names_[level] = new QLabel;
        auto* row = new QHBoxLayout;
        row->addWidget(edits_[level], 1);
        row->addWidget(names_[level]);
        auto* caption = new QLabel(captions[level]);
        // Set by hand because the row holds a layout, for which the form sets no buddy; the
        // caption's shortcut key needs one.
        caption->setBuddy(edits_[level]);
        form->addRow(caption, row);
        connect(edits_[level], &JpnPlaceEdit_t::Changed, this, [this, level] { OnChanged(level); });
        connect(edits_[level], &JpnPlaceEdit_t::Settled, this, [this, level] { OnSettled(level); });
    }
    City()->setEnabled(false);
    HousingArea()->setEnabled(false);
}

void JpnAddressPage_t::OnChanged(int level)
{
    const auto shown = [this](int l) {
        const auto& places = edits_[l]->Suggestions();
        names_[l]->setText(places.empty() ? QString() : QString::fromStdString(places.front().display));
    };
    shown(level);
    if (level == 2) return;
    // A change clears the fields below; the next one stays usable only while this one chooses.
    const bool chosen = !edits_[level]->text().isEmpty() && edits_[level]->Chosen() != 0;
    for (int below = level + 1; below < 3; ++below) {
        edits_[below]->ClearValue();
        names_[below]->clear();
        edits_[below]->setEnabled(below == level + 1 && chosen);
    }
}

// Shows the name of the actual choice, which need not be the first suggestion that OnChanged
// displayed. The field below gets its parent here, once the choice has settled, and not at each
// keystroke.
void JpnAddressPage_t::OnSettled(int level)
{
    for (const JpnPlace_t& p : edits_[level]->Suggestions())
        if (p.number == edits_[level]->Chosen()) names_[level]->setText(QString::fromStdString(p.display));
    if (level < 2) edits_[level + 1]->SetParent(edits_[level]->Chosen());
}

std::vector<FindResult_t> JpnAddressPage_t::Find(std::size_t limit) const
{
    // A level without a choice is passed as 0.
    const JpnAddress_t criteria{Prefecture()->Chosen(), City()->Chosen(), HousingArea()->Chosen()};
    return FindJpnAddresses(map_, criteria, limit);
}

} // namespace fnd
