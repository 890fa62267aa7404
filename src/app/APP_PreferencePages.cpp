// APP_PreferencePages.cpp - the waypoint, category, find, navigation and debug pages of the
// preferences sheet, their texts from the resource file.

#include "APP_PreferencePages.h"

#include "app/shell/APP_Document.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_VesselUpdater.h"
#include "app/voice/APP_Voice.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_MBString.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"
#include "win/WIN_AppMetaData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QRadioButton>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <locale>

namespace app {

namespace {

// Builds the preference pages and carries their values between controls and stored settings. Each
// constructor fills its controls before edits can mark the page modified, so showing a page does
// not count as a change. Write does nothing to the settings on an unmodified page; otherwise it
// stores the controls and clears the mark. The waypoint and find pages also have a Validate that
// must accept the input before Write: the first then relies on a usable length, the second stores
// the numbers Validate parsed. The waypoint page also listens for changes of the symbol images
// while it lives.
QString PageText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return QString::fromStdString(Text(id, args));
}

// A list of texts whose positions are the stored values.
QComboBox* PageList(const char* name, std::initializer_list<std::uint32_t> items, int stored)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    for (std::uint32_t item : items) list->addItem(PageText(item));
    // A stored value outside the list selects nothing rather than the first text.
    // NavPreferencesPage_t::Write skips a list without a selection, so such a value survives until
    // the user picks another.
    list->setCurrentIndex(stored >= 0 && stored < list->count() ? stored : -1);
    return list;
}

std::string TrimRight(const std::string& text)
{
    // Text of nothing but blanks, like empty text, finds no last character and gives an empty
    // string; leading blanks are kept.
    const std::size_t end = text.find_last_not_of(" \t\r\n\f\v");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace

void ShowPreferenceRefusal(QWidget* parent, const std::string& text)
{
    // With this switch on, the text goes to standard error and no modal box waits for a click.
    if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
        return;
    }
    QMessageBox::warning(parent, parent ? parent->window()->windowTitle() : QString(), QString::fromStdString(text));
}

PreferencePage_t::PreferencePage_t(std::uint32_t templateId, QWidget* parent) : QWidget(parent), templateId_(templateId)
{
    setProperty("template", templateId);
}

// --- waypoint defaults

int NameLengthStatus(const std::string& text)
{
    // The result is 0 for text that is empty or holds anything but digits, 1 for a number below 3
    // and 2 for a usable length. Validate picks its message by it, and the preview is enabled for
    // 2 alone.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    // Long runs of digits are large numbers: compare without converting.
    const std::size_t first = text.find_first_not_of('0');
    // Only zeros were typed, so the value is 0 and too small.
    if (first == std::string::npos) return 1;
    // After the leading zeros, two or more digits mean at least 10, and a single digit must be 3
    // or more: "007" gives 2, "02" gives 1.
    return text.size() - first > 1 || text[first] >= '3' ? 2 : 1;
}

std::string WaypointNameExample(const std::string& prefix, std::uint32_t length)
{
    // The three digits of the number need their place; with a smaller length the unsigned
    // subtraction below would wrap to a huge count.
    glo::Assert(length >= 3, "WaypointPreferencesPage", __LINE__);
    // A length of 6 leaves 3 for the prefix before "001".
    return glo::MbSubstringNoBlanks(prefix, 0, length - 3, std::locale()) + "001";
}

namespace {

// The typed length as a number; a longer one is kept at the largest signed 32-bit number, so
// that the edits that take it as their limit still get a positive one.
std::uint32_t NameLengthValue(const std::string& text)
{
    constexpr std::uint64_t kLongest = 0x7fffffff;
    std::uint64_t n = 0;
    for (char c : text) {
        // No check for digits is made here: callers come with text for which NameLengthStatus gave
        // 2. Another character would be added as a wrong value.
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        // Leaving as soon as the limit is passed also keeps the 64-bit product from overflowing,
        // however many digits were typed.
        if (n > kLongest) return static_cast<std::uint32_t>(kLongest);
    }
    return static_cast<std::uint32_t>(n);
}

} // namespace

WaypointPreferencesPage_t::WaypointPreferencesPage_t(QWidget* parent) : PreferencePage_t(kTemplate, parent)
{
    udb::WaypointPreferences_t& prefs = udb::WaypointPreferences();
    auto* form = new QFormLayout(this);
    prefix_ = new QLineEdit(QString::fromStdString(prefs.name.Get()));
    prefix_->setObjectName("Name");
    form->addRow(PageText(9401), prefix_);
    symbol_ = new QComboBox;
    symbol_->setObjectName("Symbol");
    form->addRow(PageText(9402), symbol_);
    display_ = new QComboBox;
    display_->setObjectName("Display");
    for (const auto& [mode, name] : udb::DisplayModeNames()) display_->addItem(QString::fromStdString(name), mode);
    // A stored mode that is not among the names selects nothing, and Write then leaves it as it
    // is.
    display_->setCurrentIndex(display_->findData(prefs.display.Get()));
    form->addRow(PageText(9403), display_);
    form->addRow(new QLabel(PageText(9404)));
    preferred_ = new QRadioButton(PageText(9405));
    preferred_->setObjectName("PreferredSymbol");
    feature_ = new QRadioButton(PageText(9406));
    feature_->setObjectName("FeatureSymbol");
    // Every stored value other than kPreferredSymbol is shown as the feature choice.
    choice_ = prefs.usersOptions.Get() == udb::WaypointPreferences_t::kPreferredSymbol ? 0 : 1;
    (choice_ == 0 ? preferred_ : feature_)->setChecked(true);
    form->addRow(preferred_);
    form->addRow(feature_);
    length_ = new QComboBox;
    length_->setObjectName("NameLength");
    length_->setEditable(true);
    length_->addItems({"6", "10"});
    // Adding the items selects the first one, so the selection is cleared before the stored
    // length, which need not be 6 or 10, is put in as text.
    length_->setCurrentIndex(-1);
    length_->setEditText(QString::number(prefs.NameLength()));
    form->addRow(PageText(9407), length_);
    preview_ = new QLabel;
    preview_->setObjectName("Preview");
    form->addRow(PageText(9408), preview_);

    // FillSymbols falls back on this index while nothing is selected, so it needs a value before
    // the first call. The stored symbol can be turned into an image index only when the images
    // exist.
    symbolImage_ = 0;
    FillSymbols();
    if (udb::WaypointImages_t* images = udb::GetWaypointImages().GetImages()) {
        symbolImage_ = images->ImageIndexOfSymbol(prefs.symbol.Get());
        symbol_->setCurrentIndex(symbol_->findData(symbolImage_));
    }
    // From here on a change of the images calls ImageListChanged; the flag tells the destructor
    // that there is a registration to undo.
    udb::GetWaypointImages().GetListeners().AddListener(this);
    listening_ = true;
    // The enabled state is set before the first UpdatePreview, which does nothing while the label
    // is disabled.
    preview_->setEnabled(NameLengthStatus(length_->currentText().toStdString()) == 2);
    UpdatePreview();

    connect(prefix_, &QLineEdit::textChanged, this, [this] {
        MarkModified();
        UpdatePreview();
    });
    connect(length_, &QComboBox::editTextChanged, this, [this](const QString& text) { LengthChanged(text); });
    connect(display_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { MarkModified(); });
    // The activated signal comes from the user's choice alone. With currentIndexChanged, as used
    // for the display list, each refill by FillSymbols would mark the page modified.
    connect(symbol_, qOverload<int>(&QComboBox::activated), this, [this] { MarkModified(); });
    // A click on the other choice only.
    connect(preferred_, &QRadioButton::clicked, this, [this] {
        if (choice_ != 0) MarkModified();
    });
    connect(feature_, &QRadioButton::clicked, this, [this] {
        if (choice_ != 1) MarkModified();
    });
}

WaypointPreferencesPage_t::~WaypointPreferencesPage_t()
{
    // The listener list was given this page's address, so it must be taken out before the page is
    // gone.
    if (listening_) udb::GetWaypointImages().GetListeners().RemoveListener(this);
}

void WaypointPreferencesPage_t::FillSymbols()
{
    // The selected image is noted before clear() drops it, so that a refill keeps the user's
    // choice even when it is not stored yet.
    const int shown = symbol_->currentIndex() >= 0 ? symbol_->currentData().toInt() : symbolImage_;
    symbol_->clear();
    udb::WaypointImages_t* images = udb::GetWaypointImages().GetImages();
    if (!images) return;
    for (const udb::SymbolGroup_t& group : udb::SymbolGroups())
        for (const auto& [image, name] : group.entries) {
            // An image that occurs in several groups is listed once, under the name met first;
            // findData could not tell two entries with the same image apart.
            if (symbol_->findData(image) >= 0) continue;
            const QImage& picture = images->Get(image);
            symbol_->addItem(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)), PageText(name), image);
        }
    // An image that is no longer listed gives -1, which leaves the list without a selection.
    symbol_->setCurrentIndex(symbol_->findData(shown));
}

void WaypointPreferencesPage_t::ImageListChanged()
{
    FillSymbols();
    update();
}

void WaypointPreferencesPage_t::LengthChanged(const QString& text)
{
    MarkModified();
    // The state is updated before the preview: going from "6" to "2" disables the label and leaves
    // the example for 6 in it.
    preview_->setEnabled(NameLengthStatus(text.toStdString()) == 2);
    UpdatePreview();
}

void WaypointPreferencesPage_t::UpdatePreview()
{
    // A disabled example keeps the last form shown.
    if (!preview_->isEnabled()) return;
    // An enabled label means the length passed NameLengthStatus with 2, so the number is at least
    // 3 and the assertion in WaypointNameExample holds.
    const std::uint32_t n = NameLengthValue(length_->currentText().toStdString());
    preview_->setText(QString::fromStdString(WaypointNameExample(prefix_->text().toStdString(), n)));
}

bool WaypointPreferencesPage_t::Validate()
{
    // An untouched page passes, even when the stored length shown would be refused.
    if (!modified_) return true;
    switch (NameLengthStatus(length_->currentText().toStdString())) {
    case 2: return true;
    case 1: ShowPreferenceRefusal(this, Text(9034)); break;
    default: ShowPreferenceRefusal(this, Text(9033)); break;
    }
    // The focus goes to the refused field, and false tells the caller that the page must not be
    // written yet.
    length_->setFocus();
    return false;
}

void WaypointPreferencesPage_t::Write()
{
    if (!modified_) return;
    udb::WaypointPreferences_t& prefs = udb::WaypointPreferences();
    const std::uint32_t n = NameLengthValue(length_->currentText().toStdString());
    const std::string prefix = prefix_->text().toStdString();
    prefs.name.Set(prefix);
    // Without a selection, for instance while no images are loaded, the stored symbol is left
    // alone.
    if (symbol_->currentIndex() >= 0) {
        symbolImage_ = symbol_->currentData().toInt();
        if (udb::WaypointImages_t* images = udb::GetWaypointImages().GetImages())
            prefs.symbol.Set(images->SymbolOfImageIndex(symbolImage_));
    }
    if (display_->currentIndex() >= 0) prefs.display.Set(display_->currentData().toInt());
    choice_ = preferred_->isChecked() ? 0 : 1;
    prefs.usersOptions.Set(choice_ == 0 ? udb::WaypointPreferences_t::kPreferredSymbol : udb::WaypointPreferences_t::kFeatureSymbol);
    prefs.nameLength.Set(udb::WaypointPreferences_t::NameLength_t(n));
    // A database that is already open receives the new prefix and length as well, since the stored
    // preferences are a separate copy.
    if (Document_t::Exists()) Document_t::GetDatabase().SetWaypointNameDefaults(udb::Name_t(prefix), n);
    modified_ = false;
}

// --- waypoint categories

WaypointCategoryPreferencesPage_t::WaypointCategoryPreferencesPage_t(QWidget* parent) : PreferencePage_t(kTemplate, parent)
{
    auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    auto* form = new QFormLayout(this);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An empty name is replaced by its default here and in Write, so each category must have
        // one.
        glo::Assert(names[i]->GetDefault().IsSet(), "WaypointCategoryPreferencesPage", __LINE__);
        defaults_[i] = names[i]->GetDefault().Get();
        std::string name = TrimRight(names[i]->Get());
        if (name.empty()) name = defaults_[i];
        auto* edit = new QLineEdit(QString::fromStdString(name));
        edit->setObjectName(QString("Category%1").arg(i + 1));
        // At most 16 bytes are stored: longer typing is cut back (the limit comes after the
        // stored name, which is shown whole).
        edit->setMaxLength(static_cast<int>(udb::WaypointPreferences_t::kMaxCategoryNameBytes));
        // The edit's own limit counts UTF-16 units while storage counts UTF-8 bytes: sixteen "é"
        // take 32 bytes and are cut back to eight.
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            QString cut = text;
            while (cut.toUtf8().size() > static_cast<int>(udb::WaypointPreferences_t::kMaxCategoryNameBytes)) cut.chop(1);
            // setText does not emit textEdited, so the correction does not call this handler
            // again.
            if (cut != text) edit->setText(cut);
            MarkModified();
        });
        form->addRow(PageText(9410, {std::to_string(i + 1)}), edit);
        names_[i] = edit;
    }
}

void WaypointCategoryPreferencesPage_t::Write()
{
    if (!modified_) return;
    auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    glo::Assert(names.size() == names_.size(), "WaypointCategoryPreferencesPage", __LINE__);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name = TrimRight(names_[i]->text().toStdString());
        if (name.empty()) name = defaults_[i];
        // The edit shows what is stored: trailing blanks disappear, and a name left empty turns
        // back into its default.
        names_[i]->setText(QString::fromStdString(name));
        names[i]->Set(name);
    }
    modified_ = false;
}

// --- navigation

NavPreferencesPage_t::NavPreferencesPage_t(QWidget* parent, NavPreferences_t& settings, VoiceSettings_t& voice)
    : PreferencePage_t(kTemplate, parent), settings_(settings), voice_(voice)
{
    auto* form = new QFormLayout(this);
    auto* row = new QHBoxLayout;
    distance_ = new QSlider(Qt::Horizontal);
    distance_->setObjectName("PromptDistance");
    distance_->setRange(0, 100);
    const std::int32_t stored = settings_.promptDistance.Get();
    // The slider moves a value outside its range to the nearest end, so the check further down has
    // to look at the stored number and not at the slider.
    distance_->setValue(stored);
    row->addWidget(new QLabel(PageText(9417)));
    row->addWidget(distance_);
    row->addWidget(new QLabel(PageText(9418)));
    form->addRow(PageText(9416), row);
    mode_ = PageList("VoiceMode", {449, 448, 447}, voice_.voiceMode.Get());
    form->addRow(PageText(9419), mode_);
    // The first text means on, so the flag is turned round: true is position 0, false is position
    // 1. Write uses the same order.
    alert_ = PageList("VoicePromptAlert", {9144, 9145}, voice_.voicePromptAlert.Get() ? 0 : 1);
    form->addRow(PageText(9420), alert_);
    recalc_ = PageList("OffroadRecalc", {502, 501, 450, 9145}, settings_.offroadRecalc.Get());
    form->addRow(PageText(9421), recalc_);
    AddTestVoiceButton(form);
    // A stored distance outside the slider's range is said at once; the slider shows the
    // nearest end and nothing is written unless the user changes the page.
    if (stored < 0 || stored > 100) ShowPreferenceRefusal(this, Text(8937));

    // Connected after setValue, so that neither the stored distance nor its correction to the
    // range marks the page.
    connect(distance_, &QSlider::valueChanged, this, [this] { MarkModified(); });
    const std::int32_t shown[3] = {mode_->currentIndex(), alert_->currentIndex(), recalc_->currentIndex()};
    QComboBox* lists[3] = {mode_, alert_, recalc_};
    for (int i = 0; i < 3; ++i)
        connect(lists[i], qOverload<int>(&QComboBox::currentIndexChanged), this, [this, start = shown[i]](int index) {
            // Choosing the starting entry again sets no mark, but it does not take back a mark set
            // by an earlier choice.
            if (index >= 0 && index != start) MarkModified();
        });
}

// A prompt spoken with the choices of the page as they stand, stored or not.
void NavPreferencesPage_t::AddTestVoiceButton(QFormLayout* form)
{
    auto* test = new QPushButton(PageText(10202));
    test->setObjectName("TestVoice");
    form->addRow(QString(), test);
    connect(test, &QPushButton::clicked, this, [this] {
        VoiceTrial_t trial;
        // A voice list without a selection stands at -1, which would become 255 in eight bits; the
        // trial uses mode 0 instead.
        trial.voiceMode = static_cast<std::uint8_t>(std::max(0, mode_->currentIndex()));
        trial.promptAlert = alert_->currentIndex() != 1;
        SpeakTestPrompt(trial, [this](std::uint32_t id, const std::string& folder) {
            ShowPreferenceRefusal(this, VoiceWarningText(id, folder));
        });
    });
}

void NavPreferencesPage_t::Write()
{
    if (!modified_) return;
    settings_.promptDistance.Set(distance_->value());
    // A list still without a selection held a stored value it could not show, and that value is
    // kept.
    if (mode_->currentIndex() >= 0) voice_.voiceMode.Set(static_cast<std::uint8_t>(mode_->currentIndex()));
    if (alert_->currentIndex() >= 0) voice_.voicePromptAlert.Set(alert_->currentIndex() == 0);
    if (recalc_->currentIndex() >= 0) settings_.offroadRecalc.Set(static_cast<NavPreferences_t::RecalcSetting_t>(recalc_->currentIndex()));
    modified_ = false;
}

// --- debug

std::optional<std::uint32_t> DebugRowValue(const std::string& row)
{
    // The number is looked for after the first " : ", so "Watchdog Timeout : 30" gives 30, and a
    // row without the separator gives no value.
    const std::size_t colon = row.find(" : ");
    if (colon == std::string::npos) return std::nullopt;
    const std::string rest = row.substr(colon + 3);
    std::size_t i = rest.find_first_not_of(" \t");
    // The first character after the blanks must be a digit; this refuses an empty value as well as
    // a signed one such as "-5".
    if (i == std::string::npos || rest[i] < '0' || rest[i] > '9') return std::nullopt;
    std::uint64_t n = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        n = n * 10 + static_cast<std::uint64_t>(rest[i] - '0');
        // A number beyond 32 bits counts as no number and is not cut to the limit. Testing at each
        // digit also keeps the 64-bit sum from overflowing.
        if (n > 0xffffffffu) return std::nullopt;
    }
    // Blanks may follow the number, nothing else.
    if (rest.find_first_not_of(" \t", i) != std::string::npos) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

DebugPreferencesPage_t::DebugPreferencesPage_t(Setting_t<bool>& showDebug, QWidget* parent, NavPreferences_t& settings)
    : PreferencePage_t(kTemplate, parent), showDebug_(showDebug), settings_(settings)
{
    auto* layout = new QVBoxLayout(this);
    debug_ = new QCheckBox(PageText(9357));
    debug_->setObjectName("ShowDebug");
    // A setting that was never stored is shown as off.
    debug_->setChecked(showDebug_.IsSet() && showDebug_.Get());
    layout->addWidget(debug_);
    pvt_ = new QCheckBox(PageText(9423));
    pvt_->setObjectName("ShowPvtVessel");
    pvt_->setChecked(settings_.GetShowPvtVessel());
    layout->addWidget(pvt_);
    rows_ = new QListWidget;
    rows_->setObjectName("DebugValues");
    rows_->addItem("You can tweak the registry values by click and edit. ");
    rows_->addItem(QString("Watchdog Timeout : %1").arg(settings_.watchdogTimeout.Get()));
    rows_->addItem(QString("Off-route Threshold : %1").arg(settings_.offRouteThreshold.Get()));
    // The item flag lets editItem open an editor, while NoEditTriggers below stops the list from
    // opening one by itself; the click handler alone decides when.
    for (int i = 0; i < rows_->count(); ++i) rows_->item(i)->setFlags(rows_->item(i)->flags() | Qt::ItemIsEditable);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(rows_);
    connect(debug_, &QCheckBox::clicked, this, [this] { MarkModified(); });
    connect(pvt_, &QCheckBox::clicked, this, [this] { MarkModified(); });
    // The first click on a row selects it, a second one on the same row edits it.
    connect(rows_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = rows_->row(item);
        if (row == lastSelection_) {
            rows_->editItem(item);
            // The page is marked when the editor opens, before it is known whether the text will
            // change; Write reads the rows afresh in either case.
            MarkModified();
        } else {
            lastSelection_ = row;
        }
    });
}

void DebugPreferencesPage_t::Write()
{
    // Reset before the early return, so that a Write with nothing to store does not repeat the
    // marker change of the one before.
    markerChanged_ = false;
    if (!modified_) return;
    // Stored only on a difference, so a setting that was never set and is still unchecked remains
    // unset.
    if (debug_->isChecked() != (showDebug_.IsSet() && showDebug_.Get())) showDebug_.Set(debug_->isChecked());
    // The comparison must come before the next line stores the new state, or it would find no
    // difference.
    markerChanged_ = pvt_->isChecked() != settings_.GetShowPvtVessel();
    settings_.SetShowPvtVessel(pvt_->isChecked());
    // A row that no longer holds a number keeps the value it had (and shows it again).
    if (const auto timeout = DebugRowValue(rows_->item(1)->text().toStdString())) settings_.watchdogTimeout.Set(*timeout);
    if (const auto threshold = DebugRowValue(rows_->item(2)->text().toStdString())) settings_.offRouteThreshold.Set(*threshold);
    rows_->item(1)->setText(QString("Watchdog Timeout : %1").arg(settings_.watchdogTimeout.Get()));
    rows_->item(2)->setText(QString("Off-route Threshold : %1").arg(settings_.offRouteThreshold.Get()));
    modified_ = false;
}

} // namespace app

namespace fnd {

namespace {

// The edits' labels, in the order of the find limits.
const std::uint32_t kLimitLabels[3] = {9412, 9413, 9414};

} // namespace

PreferencesPage_t::PreferencesPage_t(QWidget* parent, Registry_t& settings) : app::PreferencePage_t(kTemplate, parent), settings_(settings)
{
    // The order of the three values is shared by the edits, kFindLimits, kLimitLabels and Write;
    // changing it in one place would store a number under the wrong setting.
    values_[0] = settings_.maxResults.Get();
    values_[1] = settings_.maxRecent.Get();
    values_[2] = settings_.maxAutoComplete.Get();
    auto* form = new QFormLayout(this);
    for (int i = 0; i < 3; ++i) {
        edits_[i] = new QLineEdit(QString::number(values_[i]));
        edits_[i]->setObjectName(kFindLimits[i].name);
        connect(edits_[i], &QLineEdit::textChanged, this, [this] { MarkModified(); });
        form->addRow(QString::fromStdString(app::Text(kLimitLabels[i])), edits_[i]);
    }
}

bool PreferencesPage_t::Validate()
{
    // An untouched page writes nothing, whatever the stored values are.
    if (!modified_) return true;
    for (int i = 0; i < 3; ++i) {
        const auto value = ParseFindLimit(edits_[i]->text().toStdString());
        // Both limits are themselves allowed. The first edit that fails ends the check, and its
        // own range is put into the message.
        if (!value || *value < kFindLimits[i].low || *value > kFindLimits[i].high) {
            app::ShowPreferenceRefusal(this, app::Text(7344, {std::to_string(kFindLimits[i].low), std::to_string(kFindLimits[i].high)}));
            edits_[i]->setFocus();
            // The refused text is selected, so the next typing replaces it.
            edits_[i]->selectAll();
            return false;
        }
        // Numbers accepted before a later edit fails are kept in the page alone; the settings do
        // not change until Write.
        values_[i] = *value;
    }
    return true;
}

void PreferencesPage_t::Write()
{
    if (!modified_) return;
    // The stored numbers are those of the last Validate and not the text of the edits, so without
    // a Validate first the former values would be written back.
    settings_.maxResults.Set(values_[0]);
    settings_.maxRecent.Set(values_[1]);
    settings_.maxAutoComplete.Set(values_[2]);
    modified_ = false;
}

} // namespace fnd
