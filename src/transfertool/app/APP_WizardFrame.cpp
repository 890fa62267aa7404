/*
 * Builds the main window around an embedded QWizard, along with the about box and the first page.
 * The frame creates the pages so that each can hold references to earlier ones, and later pages
 * ask those for their choices instead of receiving copies. The send or receive choice on the first
 * page decides which page follows. When the sheet finishes, the frame closes with the same result.
 */
#include "APP_WizardFrame.h"

#include "APP_Text.h"
#include "win/WIN_AppMetaData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace app {

AboutDialog_t::AboutDialog_t(QWidget* parent) : QDialog(parent)
{
    const win::AppMetaData_t& info = win::GetAppMetaData();
    setWindowTitle(QString::fromStdString(StripAccelerator(Text(103))));
    auto* layout = new QVBoxLayout(this);
    auto* version = new QLabel(QString::fromStdString(Text(104, {info.GetVersionText()})), this);
    version->setObjectName("1015");
    auto* legal = new QLabel(QString::fromUtf8("Copyright \u00a9 2005-2026 Velmor. All rights reserved.\n"
                                               "Maps made from OpenStreetMap data: Map data \u00a9 OpenStreetMap "
                                               "contributors, ODbL."),
                             this);
    legal->setObjectName("64550");
    // Without a build date the note stays empty, even when a builder is known.
    std::string note;
    // The builder only after a build date.
    if (const auto date = info.GetBuildDateTimeText(); date.IsSet()) {
        note = date.Get();
        if (const auto builder = info.GetBuilderText(); builder.IsSet()) note += builder.Get();
    }
    auto* build = new QLabel(QString::fromStdString(note), this);
    build->setObjectName("1017");
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget* w : {static_cast<QWidget*>(version), static_cast<QWidget*>(legal), static_cast<QWidget*>(build)})
        layout->addWidget(w);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

ActionPage_t::ActionPage_t(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QString::fromStdString(Text(20100)));
    setSubTitle(QString::fromStdString(Text(20101)));
    auto* layout = new QVBoxLayout(this);
    send_ = new QRadioButton(QString::fromStdString(Text(20102)), this);
    // One button is checked from the start, so Sending() has a definite answer before the user
    // touches anything.
    send_->setChecked(true);
    receive_ = new QRadioButton(QString::fromStdString(Text(20103)), this);
    layout->addWidget(send_);
    layout->addWidget(receive_);
    layout->addStretch();
}

bool ActionPage_t::Sending() const { return send_->isChecked(); }

// Follows the radio button at the moment of asking. Back goes by the pages visited, so after
// receiving was chosen it leads from the user data straight here.
int ActionPage_t::nextId() const { return Sending() ? kMapsPage : kUserDataPage; }

WizardFrame_t::WizardFrame_t(std::vector<ProductMaps_t> products, DeviceSources_t sources, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Moravel");
    auto* layout = new QVBoxLayout(this);
    // The sheet sits where the frame's placeholder is: the whole frame above its own buttons.
    sheet_ = new QWizard(this);
    sheet_->setObjectName("1034");
    // QWizard is a dialog and would open as a window of its own; this flag makes it an ordinary
    // child that the layout can place.
    sheet_->setWindowFlags(Qt::Widget);
    sheet_->setWizardStyle(QWizard::ClassicStyle);
    // Back stays on the transfer page: after a failure the user changes the choice, not starts over.
    sheet_->setOption(QWizard::NoBackButtonOnLastPage, false);
    // The order is fixed by the constructor arguments: the user-data page needs the action and
    // maps pages, the device page needs maps and user data, and the transfer page needs all three
    // of maps, data and device. The sheet owns them all.
    action_ = new ActionPage_t(sheet_);
    sheet_->setPage(kActionPage, action_);
    maps_ = new MapsPage_t(std::move(products), sheet_);
    sheet_->setPage(kMapsPage, maps_);
    data_ = new UserDataPage_t(*action_, *maps_, sheet_);
    sheet_->setPage(kUserDataPage, data_);
    device_ = new DevicePage_t(std::move(sources), *maps_, *data_, sheet_);
    sheet_->setPage(kDevicePage, device_);
    transfer_ = new TransferPage_t(*maps_, *data_, *device_, sheet_);
    sheet_->setPage(kTransferPage, transfer_);
    layout->addWidget(sheet_);
    // Finishing or cancelling ends only the embedded sheet; without this link the frame would stay
    // open around it.
    connect(sheet_, &QWizard::finished, this, [this](int result) { done(result); });
    auto* row = new QHBoxLayout;
    const std::string aboutText = OptionalText(103);
    // Stays null when the language file has no text 103, so users of AboutButton() must test it.
    about_ = nullptr;
    if (!aboutText.empty()) {
        about_ = new QPushButton(QString::fromStdString(aboutText), this);
        // Push buttons in a dialog are auto-default, so Enter could otherwise open the about box.
        about_->setAutoDefault(false);
        connect(about_, &QPushButton::clicked, this, [this] {
            AboutDialog_t about(this);
            about.exec();
        });
        row->addWidget(about_);
    }
    row->addStretch();
    layout->addLayout(row);
    resize(640, 480);
}

void WizardFrame_t::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The variable's presence counts, even with an empty value. The zero timer puts the closing
    // off until the event loop runs again, after this show event has been handled.
    if (std::getenv("MORAVEL_EXIT_WHEN_SHOWN")) QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}

} // namespace app
