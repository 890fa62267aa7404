// APP_Dialogs.cpp - the dialogs in the toolkit's widgets, their texts from the resource file.

#include "APP_Dialogs.h"

#include "afx/AFX_Resources.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "win/WIN_AppMetaData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace app {

namespace {

QString DialogText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return QString::fromStdString(Text(id, args));
}

// A refusal of the data exchange: a message box, or standard error where messages are quiet.
void DialogRefuse(QWidget* parent, const QString& title, const QString& text)
{
    if (qEnvironmentVariableIsSet("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox::warning(parent, title, text);
}

} // namespace

CautionDialog_t::CautionDialog_t(QWidget* parent) : QDialog(parent)
{
    setObjectName("CautionDialog");
    setWindowTitle(DialogText(9367));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(DialogText(9367), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(24);
    title->setFont(bold);
    title->setStyleSheet("color: #0000C0");
    layout->addWidget(title);
    auto* text = new QLabel(DialogText(9370), this);
    text->setWordWrap(true);
    text->setMinimumWidth(380);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool AskHomeQuery(QWidget* parent)
{
    return QMessageBox::question(parent, DialogText(9328), DialogText(9329), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

AboutBox_t::AboutBox_t(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle(QString::fromStdString(Text(57664)).section('\n', 1));
    QImage picture = afx::LoadBitmapResource(111);
    if (picture.isNull()) {
        picture = QImage(420, 240, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 110));
    }
    QPixmap pixmap = QPixmap::fromImage(picture.scaledToWidth(std::max(420, picture.width())));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);
    painter.setFont(big);
    painter.drawText(QRect(16, 12, pixmap.width() - 32, 40), Qt::AlignLeft, "Tarvik");
    painter.setFont(font());
    std::string version = "1.0";
    try {
        version = win::GetAppMetaData().GetVersionText();
    } catch (const std::exception&) {
    }
    painter.drawText(QRect(16, 52, pixmap.width() - 32, 20), Qt::AlignLeft, DialogText(9334) + " " + QString::fromStdString(version));
    painter.drawText(QRect(16, 72, pixmap.width() - 32, 20), Qt::AlignLeft, DialogText(9371));
    painter.drawText(QRect(16, pixmap.height() - 30, pixmap.width() - 32, 20), Qt::AlignLeft, DialogText(9372));
    painter.end();
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setPixmap(pixmap);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::optional<std::pair<double, double>> ParsePosition(const QString& text)
{
    static const QRegularExpression pattern(
        R"(^\s*([NSns])?\s*(-?\d+(?:\.\d+)?)\s*([NSns])?\s*[,;\s]\s*([EWew])?\s*(-?\d+(?:\.\d+)?)\s*([EWew])?\s*$)");
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    double lat = m.captured(2).toDouble(), lon = m.captured(5).toDouble();
    const QString ns = (m.captured(1) + m.captured(3)).toUpper(), ew = (m.captured(4) + m.captured(6)).toUpper();
    if (ns.size() > 1 || ew.size() > 1) return std::nullopt;
    if (ns == "S") lat = -lat;
    if (ew == "W") lon = -lon;
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) return std::nullopt;
    return std::make_pair(lat, lon);
}

std::optional<std::pair<double, double>> AskGoToPosition(QWidget* parent, double latitude, double longitude)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, DialogText(9331), DialogText(9332), QLineEdit::Normal,
                                               QString::number(latitude, 'f', 5) + " " + QString::number(longitude, 'f', 5), &ok);
    if (!ok) return std::nullopt;
    const auto position = ParsePosition(text);
    if (!position) DialogRefuse(parent, DialogText(9331), DialogText(9333, {text.toStdString()}));
    return position;
}

PreferencesSheet_t::PreferencesSheet_t(Registry_t& settings, std::function<void()> applied, QWidget* parent)
    : QDialog(parent), settings_(settings), applied_(std::move(applied))
{
    setObjectName("PreferencesSheet");
    setWindowTitle(DialogText(9337));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);

    // Display.
    auto* display = new QWidget;
    auto* df = new QFormLayout(display);
    scheme_ = new QComboBox;
    scheme_->setObjectName("ColorScheme");
    scheme_->addItems({DialogText(8971), DialogText(8969), DialogText(8970)});
    scheme_->setCurrentIndex(std::clamp(static_cast<int>(settings_.colorScheme.Get()), 0, 2));
    df->addRow(DialogText(9343), scheme_);
    detail_ = new QComboBox;
    detail_->setObjectName("Detail");
    for (std::uint32_t id = 9303; id <= 9309; ++id) detail_->addItem(DialogText(id));
    detail_->setCurrentIndex(3 - std::clamp(settings_.detail.Get(), -3, 3));
    df->addRow(DialogText(9344), detail_);
    vesselSize_ = new QComboBox;
    vesselSize_->addItems({DialogText(9358), DialogText(9359), DialogText(9360), DialogText(9361)});
    vesselSize_->setCurrentIndex(std::clamp(static_cast<int>(settings_.vesselSize.Get()), 0, 3));
    df->addRow(DialogText(9345), vesselSize_);
    lockOnRoad_ = new QCheckBox(DialogText(9346));
    lockOnRoad_->setChecked(settings_.lockOnRoad.Get());
    df->addRow(lockOnRoad_);
    pages_->addTab(display, DialogText(9338));

    // Status row: the kinds of the four fields (0-10).
    auto* info = new QWidget;
    auto* inf = new QFormLayout(info);
    Setting_t<Registry_t::DataType_t>* values[4] = {&settings_.mappingData1, &settings_.mappingData2, &settings_.routingData1,
                                                          &settings_.routingData2};
    const std::uint32_t labels[4] = {9347, 9348, 9349, 9350};
    const std::uint32_t kinds[11] = {9324, 9325, 9319, 9326, 9327, 9324, 9325, 9322, 9326, 9319, 9327};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QComboBox;
        for (std::uint32_t k : kinds) fields_[i]->addItem(DialogText(k));
        fields_[i]->setCurrentIndex(std::clamp(static_cast<int>(values[i]->Get()), 0, 10));
        inf->addRow(DialogText(labels[i]), fields_[i]);
    }
    inf->addRow(new QLabel(DialogText(9368)));
    pages_->addTab(info, DialogText(9339));

    // Units and heading.
    auto* units = new QWidget;
    auto* uf = new QFormLayout(units);
    orientation_ = new QComboBox;
    orientation_->addItems({DialogText(9353), DialogText(9354)});
    orientation_->setCurrentIndex(settings_.orientation.Get() == Registry_t::Orientation_t::TrackUp ? 1 : 0);
    uf->addRow(DialogText(9352), orientation_);
    pages_->addTab(units, DialogText(9340));

    // Time.
    auto* time = new QWidget;
    auto* tf = new QFormLayout(time);
    localTime_ = new QCheckBox(DialogText(9355));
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
    tf->addRow(DialogText(9356), offset_);
    pages_->addTab(time, DialogText(9341));

    // Debug.
    auto* debug = new QWidget;
    auto* dbf = new QFormLayout(debug);
    debug_ = new QCheckBox(DialogText(9357));
    debug_->setChecked(settings_.showDebug.IsSet() && settings_.showDebug.Get());
    dbf->addRow(debug_);
    pages_->addTab(debug, DialogText(9342));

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
        DialogRefuse(this, windowTitle(), DialogText(9362));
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

} // namespace app
