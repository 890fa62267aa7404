// APP_Preferences.cpp - the preferences sheet in the toolkit's widgets, its texts from the
// resource file.

#include "APP_Preferences.h"

#include "app/shell/APP_Registry.h"
#include "geo/GEO_HeadingNames.h"
#include "geo/GEO_MagVar.h"
#include "geo/GEO_Settings.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_LabelDraw.h"
#include "mat/MAT_DistUnitsNames.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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
    fontButton_ = new QPushButton(PrefText(9375));
    fontButton_->setObjectName("MapFont");
    connect(fontButton_, &QPushButton::clicked, this, [this] {
        bool ok = false;
        FontRecord_t current;
        if (settings_.mapFont.IsSet()) {
            current = settings_.mapFont.Get();
        } else {
            current.height = map::LabelMapFont().height;
            current.weight = map::LabelMapFont().weight;
            current.faceName = map::LabelMapFont().faceName;
        }
        const QFont start = QFontFromRecord(current);
        const QFont font = QFontDialog::getFont(&ok, chosenFont_ ? QFontFromRecord(*chosenFont_) : start, this, PrefText(9376),
                                                QFontDialog::ScalableFonts);
        if (ok) ChooseMapFont(font);
    });
    df->addRow(PrefText(9376), fontButton_);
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
    distance_ = new QComboBox;
    distance_->setObjectName("DistanceUnits");
    for (const auto& [units, name] : mat::DistUnitsNames()) distance_->addItem(QString::fromStdString(mat::GetDistUnitsName(units)), static_cast<int>(units));
    if (map::Registry_t* mapSettings = map::GetRegistry()) distance_->setCurrentIndex(distance_->findData(static_cast<int>(mapSettings->distanceUnitsType.Get())));
    uf->addRow(PrefText(9351), distance_);
    heading_ = new QComboBox;
    heading_->setObjectName("Heading");
    for (geo::Headings_t kind : {geo::kTrueHeading, geo::kAutoMagHeading, geo::kUserMagHeading, geo::kGridHeading, geo::kCardinalHeading})
        heading_->addItem(QString::fromStdString(geo::HeadingName(kind)), static_cast<int>(kind));
    heading_->setCurrentIndex(std::max(0, heading_->findData(static_cast<int>(geo::GetSettings().GetHeading().GetId()))));
    uf->addRow(PrefText(9373), heading_);
    variation_ = new QLineEdit;
    variation_->setObjectName("MagVariation");
    uf->addRow(PrefText(9374), variation_);
    connect(heading_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ShowHeadingChoice(); });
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
    // A stored offset outside -12 to +13 hours is no time zone: the default (0) is stored instead.
    if (settings_.userUtcOffset.Get() < -12 * 60 || settings_.userUtcOffset.Get() > 13 * 60) settings_.userUtcOffset.Set(0);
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

    ShowHeadingChoice();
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
    const auto heading = static_cast<geo::Headings_t>(heading_->currentData().toInt());
    std::optional<double> variation;
    if (heading == geo::kUserMagHeading) {
        std::uint32_t refusal = 0;
        variation = ParseVariation(variation_->text().toStdString(), &refusal);
        if (!variation) {
            pages_->setCurrentIndex(2);
            variation_->setFocus();
            PrefRefuse(this, windowTitle(), PrefText(refusal));
            return false;
        }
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
    if (map::Registry_t* mapSettings = map::GetRegistry()) {
        const auto units = static_cast<mat::DistUnitsTypes_t>(distance_->currentData().toInt());
        if (distance_->currentIndex() >= 0 && mapSettings->distanceUnitsType.Get() != units) mapSettings->distanceUnitsType.Set(units);
    }
    geo::Settings_t& position = geo::GetSettings();
    if (position.GetHeading().GetId() != heading) position.SetHeadingType(heading);
    if (variation && *variation != position.GetUserMagVar()) position.SetUserMagVar(*variation);
    if (chosenFont_) {
        set(settings_.mapFont, *chosenFont_);
        chosenFont_.reset();
        ApplyStoredMapFont(settings_);
    }
    if (applied_) applied_();
    return true;
}

void PreferencesSheet_t::ChooseMapFont(const QFont& font)
{
    chosenFont_ = FontRecordFromQFont(font);
    fontButton_->setText(QString::fromStdString(chosenFont_->faceName));
}

void PreferencesSheet_t::ShowHeadingChoice()
{
    // The user's variation is edited; the automatic one is shown; other kinds have none.
    const auto kind = static_cast<geo::Headings_t>(heading_->currentData().toInt());
    variation_->setEnabled(kind == geo::kUserMagHeading || kind == geo::kAutoMagHeading);
    variation_->setReadOnly(kind != geo::kUserMagHeading);
    QString text;
    if (kind == geo::kUserMagHeading) {
        text = QString::fromStdString(VariationText(geo::GetSettings().GetUserMagVar()));
    } else if (kind == geo::kAutoMagHeading) {
        if (const auto centre = mapCentre ? mapCentre() : std::nullopt) {
            geo::Position_t p;
            p.SetLatitudeDegrees(centre->first);
            p.SetLongitudeDegrees(centre->second);
            text = QString::fromStdString(VariationText(geo::MagneticVariation(p)));
        }
    }
    variation_->setText(text);
}

std::string VariationText(double degrees)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%.1f", degrees >= 0 ? 'E' : 'W', std::fabs(degrees));
    return buffer;
}

std::optional<double> ParseVariation(const std::string& text, std::uint32_t* refusal)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || (text[first] != 'E' && text[first] != 'W')) {
        if (refusal) *refusal = 9021;
        return std::nullopt;
    }
    const std::string rest = text.substr(first + 1);
    const char* begin = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(begin, &end);
    // The whole rest is the number (blanks around it allowed), and a finite one.
    const bool tail = end && std::string(end).find_first_not_of(" \t") == std::string::npos;
    if (end == begin || !tail || errno == ERANGE || !std::isfinite(number)) {
        if (refusal) *refusal = 9022;
        return std::nullopt;
    }
    const double v = text[first] == 'E' ? number : -number;
    return v - 360 * std::floor((v + 180) / 360);
}

FontRecord_t FontRecordFromQFont(const QFont& font)
{
    FontRecord_t record;
    // Character height in pixels, negative as the record keeps it; points at 96 dots per inch
    // where the font has no pixel size.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(std::lround(font.pointSizeF() * 96 / 72));
    record.height = -std::max(1, pixels);
    record.weight = font.bold() ? 700 : 400;
    record.flags[0] = font.italic() ? 1 : 0;
    record.flags[1] = font.underline() ? 1 : 0;
    record.flags[2] = font.strikeOut() ? 1 : 0;
    record.faceName = font.family().toStdString().substr(0, 31);
    return record;
}

QFont QFontFromRecord(const FontRecord_t& record)
{
    QFont font(record.faceName.empty() ? QFont().family() : QString::fromStdString(record.faceName));
    font.setPixelSize(std::clamp(std::abs(record.height), 6, 200));
    if (record.height == 0) font.setPixelSize(13);
    font.setBold(record.weight >= 600);
    font.setItalic(record.flags[0] != 0);
    font.setUnderline(record.flags[1] != 0);
    font.setStrikeOut(record.flags[2] != 0);
    return font;
}

pal::gui::LogFont_t LogFontFromRecord(const FontRecord_t& record)
{
    pal::gui::LogFont_t lf;
    lf.height = record.height;
    lf.width = record.width;
    lf.escapement = record.escapement;
    lf.orientation = record.orientation;
    lf.weight = record.weight;
    lf.italic = record.flags[0];
    lf.underline = record.flags[1];
    lf.strikeOut = record.flags[2];
    lf.charSet = record.flags[3];
    lf.outPrecision = record.flags[4];
    lf.clipPrecision = record.flags[5];
    lf.quality = record.flags[6];
    lf.pitchAndFamily = record.flags[7];
    lf.faceName = record.faceName;
    return lf;
}

void ApplyStoredMapFont(Registry_t& settings)
{
    if (settings.mapFont.IsSet()) map::SetLabelMapFont(LogFontFromRecord(settings.mapFont.Get()));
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
