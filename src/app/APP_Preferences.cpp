// APP_Preferences.cpp - the preferences sheet in the toolkit's widgets, its texts from the
// resource file.

#include "APP_Preferences.h"

#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

QString PrefText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return QString::fromStdString(Text(id, args));
}

// A refused value: a message box, or standard error where messages are quiet.
void PrefRefuse(QWidget* parent, const QString& title, const QString& text)
{
    if (qEnvironmentVariableIsSet("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox::warning(parent, title, text);
}

} // namespace

PreferencesSheet_t::PreferencesSheet_t(Registry_t& settings, std::function<void()> applied, QWidget* parent)
    : QDialog(parent), settings_(settings), applied_(std::move(applied))
{
    setObjectName("PreferencesSheet");
    setWindowTitle(PrefText(9337));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);

    // Display.
    auto* display = new QWidget;
    auto* df = new QFormLayout(display);
    scheme_ = new QComboBox;
    scheme_->setObjectName("ColorScheme");
    scheme_->addItems({PrefText(8971), PrefText(8969), PrefText(8970)});
    scheme_->setCurrentIndex(std::clamp(static_cast<int>(settings_.colorScheme.Get()), 0, 2));
    df->addRow(PrefText(9343), scheme_);
    detail_ = new QComboBox;
    detail_->setObjectName("Detail");
    for (std::uint32_t id = 9303; id <= 9309; ++id) detail_->addItem(PrefText(id));
    detail_->setCurrentIndex(3 - std::clamp(settings_.detail.Get(), -3, 3));
    df->addRow(PrefText(9344), detail_);
    vesselSize_ = new QComboBox;
    vesselSize_->addItems({PrefText(9358), PrefText(9359), PrefText(9360), PrefText(9361)});
    vesselSize_->setCurrentIndex(std::clamp(static_cast<int>(settings_.vesselSize.Get()), 0, 3));
    df->addRow(PrefText(9345), vesselSize_);
    lockOnRoad_ = new QCheckBox(PrefText(9346));
    lockOnRoad_->setChecked(settings_.lockOnRoad.Get());
    df->addRow(lockOnRoad_);
    pages_->addTab(display, PrefText(9338));

    // Status row: the kinds of the four fields (0-10).
    auto* info = new QWidget;
    auto* inf = new QFormLayout(info);
    Setting_t<Registry_t::DataType_t>* values[4] = {&settings_.mappingData1, &settings_.mappingData2, &settings_.routingData1,
                                                          &settings_.routingData2};
    const std::uint32_t labels[4] = {9347, 9348, 9349, 9350};
    const std::uint32_t kinds[11] = {9324, 9325, 9319, 9326, 9327, 9324, 9325, 9322, 9326, 9319, 9327};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QComboBox;
        for (std::uint32_t k : kinds) fields_[i]->addItem(PrefText(k));
        fields_[i]->setCurrentIndex(std::clamp(static_cast<int>(values[i]->Get()), 0, 10));
        inf->addRow(PrefText(labels[i]), fields_[i]);
    }
    inf->addRow(new QLabel(PrefText(9368)));
    pages_->addTab(info, PrefText(9339));

    // Units and heading.
    auto* units = new QWidget;
    auto* uf = new QFormLayout(units);
    orientation_ = new QComboBox;
    orientation_->addItems({PrefText(9353), PrefText(9354)});
    orientation_->setCurrentIndex(settings_.orientation.Get() == Registry_t::Orientation_t::TrackUp ? 1 : 0);
    uf->addRow(PrefText(9352), orientation_);
    pages_->addTab(units, PrefText(9340));

    // Time.
    auto* time = new QWidget;
    auto* tf = new QFormLayout(time);
    localTime_ = new QCheckBox(PrefText(9355));
    localTime_->setObjectName("UseLocalTime");
    localTime_->setChecked(settings_.useLocalTime.Get());
    tf->addRow(localTime_);
    offset_ = new QDoubleSpinBox;
    offset_->setObjectName("UtcOffset");
    offset_->setRange(-24, 24);
    offset_->setDecimals(2);
    offset_->setSingleStep(0.5);
    offset_->setValue(settings_.userUtcOffset.Get() / 60.0);
    offset_->setEnabled(!localTime_->isChecked());
    connect(localTime_, &QCheckBox::toggled, offset_, [this](bool on) { offset_->setEnabled(!on); });
    tf->addRow(PrefText(9356), offset_);
    pages_->addTab(time, PrefText(9341));

    // Debug.
    auto* debug = new QWidget;
    auto* dbf = new QFormLayout(debug);
    debug_ = new QCheckBox(PrefText(9357));
    debug_->setChecked(settings_.showDebug.IsSet() && settings_.showDebug.Get());
    dbf->addRow(debug_);
    pages_->addTab(debug, PrefText(9342));

    pages_->setCurrentIndex(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
    layout->addWidget(buttons);
}

bool PreferencesSheet_t::Apply()
{
    // The time page refuses an offset outside -12 to +13 hours and stays open.
    const double hours = offset_->value();
    if (!localTime_->isChecked() && (hours < -12 || hours > 13)) {
        pages_->setCurrentIndex(3);
        PrefRefuse(this, windowTitle(), PrefText(9362));
        return false;
    }
    auto set = [](auto& value, auto v) {
        if (!value.IsSet() || !(value.Get() == v)) value.Set(v);
    };
    set(settings_.colorScheme, static_cast<Scheme_t>(scheme_->currentIndex()));
    set(settings_.detail, 3 - detail_->currentIndex());
    set(settings_.vesselSize, static_cast<Registry_t::VesselSize_t>(vesselSize_->currentIndex()));
    set(settings_.lockOnRoad, lockOnRoad_->isChecked());
    Setting_t<Registry_t::DataType_t>* values[4] = {&settings_.mappingData1, &settings_.mappingData2, &settings_.routingData1,
                                                          &settings_.routingData2};
    for (int i = 0; i < 4; ++i) set(*values[i], static_cast<Registry_t::DataType_t>(fields_[i]->currentIndex()));
    set(settings_.orientation, orientation_->currentIndex() == 1 ? Registry_t::Orientation_t::TrackUp : Registry_t::Orientation_t::NorthUp);
    set(settings_.useLocalTime, localTime_->isChecked());
    set(settings_.userUtcOffset, static_cast<std::int32_t>(std::lround(hours * 60)));
    if (debug_->isChecked() || settings_.showDebug.IsSet()) set(settings_.showDebug, debug_->isChecked());
    if (applied_) applied_();
    return true;
}

std::string SetComputerClock(glo::Time_t time, const std::function<int(const timespec&)>& set)
{
    timespec value{};
    value.tv_sec = time.GetSeconds();
    errno = 0;
    const int result = set ? set(value) : ::clock_settime(CLOCK_REALTIME, &value);
    if (result != 0) return Text(errno == EPERM ? 8964 : 8966);
    return Text(8965, {UserTimeStr_t(time).FormatDateTime()});
}

} // namespace app
