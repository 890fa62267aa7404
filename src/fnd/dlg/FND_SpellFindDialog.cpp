#include "fnd/dlg/FND_SpellFindDialog.h"

#include "fnd/FND_NameSearch.h"
#include "fnd/dlg/FND_FindDialogBase.h"
#include "glo/GLO_Exception.h"

#include <QMessageBox>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fnd {

std::function<int(SpellFindStreetDialog_t&)>& SpellFindStreetDialog_t::Runner()
{
    static std::function<int(SpellFindStreetDialog_t&)> runner = [](SpellFindStreetDialog_t& d) { return d.exec(); };
    return runner;
}

std::function<void(QWidget*, const QString&)>& SpellFindStreetDialog_t::Message()
{
    static std::function<void(QWidget*, const QString&)> message = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, ResourceText(7218), text);
    };
    return message;
}

SpellFindStreetDialog_t::Names_t& SpellFindStreetDialog_t::Names()
{
    static Names_t names = [](mpl::MapDirectory_t& directory, const std::string& text, std::size_t max,
                              const std::function<void(const std::string&)>& add) {
        mpl::StreetCriteria_t criteria;
        criteria.name = text;
        std::string last;
        std::size_t count = 0;
        for (const mpl::FoundStreet_t& street : directory.SearchStreets(criteria)) {
            if (street.name.empty() || street.name == last) continue;
            last = street.name;
            add(street.name);
            if (++count >= max) break;
        }
    };
    return names;
}

SpellFindStreetDialog_t::SpellFindStreetDialog_t(mpl::MapDirectory_t& directory, Registry_t& settings, const std::string& text,
                                                 QWidget* parent)
    : QDialog(parent), directory_(directory), settings_(settings)
{
    setWindowTitle(tr("Spell a Street"));
    setObjectName("6212");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    spelling_ = new QLineEdit;
    spelling_->setObjectName("6240");
    maximum_ = new QSpinBox;
    maximum_->setObjectName("6242");
    maximum_->setRange(1, 5000);
    maximum_->setValue(static_cast<int>(SpellFindLimit(settings_.findMaxAddressMatches.Get())));
    form->addRow(tr("&Street name:"), spelling_);
    form->addRow(tr("&Most names listed:"), maximum_);
    layout->addLayout(form);
    list_ = new QListWidget;
    list_->setObjectName("6241");
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &SpellFindStreetDialog_t::RefreshList);
    connect(spelling_, &QLineEdit::textChanged, this, [this] { timer_.start(); });
    connect(maximum_, &QSpinBox::editingFinished, this, [this] {
        settings_.findMaxAddressMatches.Set(SpellFindLimit(maximum_->value()));
        RefreshList();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { ok_->setEnabled(row >= 0); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &SpellFindStreetDialog_t::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &SpellFindStreetDialog_t::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SpellFindStreetDialog_t::reject);
    ok_->setEnabled(false);
    spelling_->setText(QString::fromStdString(text));
    resize(360, 420);
}

void SpellFindStreetDialog_t::RefreshList()
{
    timer_.stop();
    list_->clear();
    // Blanks at the end of the text are not part of a name.
    std::string text = spelling_->text().toStdString();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    bool outOfRange = false;
    if (!text.empty()) {
        try {
            Names()(directory_, text, SpellFindLimit(maximum_->value()),
                    [this](const std::string& name) { list_->addItem(QString::fromStdString(name)); });
        } catch (const glo::OutOfRange_t&) {
            outOfRange = true;
        }
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    ok_->setEnabled(list_->currentRow() >= 0);
    if (outOfRange) Message()(this, ResourceText(7215));
}

void SpellFindStreetDialog_t::accept()
{
    if (IsPending()) RefreshList();
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    chosen_ = item->text().toStdString();
    settings_.findMaxAddressMatches.Set(SpellFindLimit(maximum_->value()));
    QDialog::accept();
}

} // namespace fnd
