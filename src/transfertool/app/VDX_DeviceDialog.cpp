/*
 * Lets the user pick a device and keeps the list, the devices behind it and the visible settings
 * window in step. Start arms a timer whose expiry runs Search, which collects devices, and then
 * Fill, which lists the suitable ones; OnRescan takes the same path at once. Both end in
 * OnSelChangeDevice, which swaps the settings window and calls the listeners. List entries hold
 * plain pointers into devices_, so the list is emptied before the devices are destroyed.
 */
#include "VDX_DeviceDialog.h"

#include "APP_Text.h"
#include "pal/gui/PAL_Dialog.h"
#include "vdx/VDX_Settings.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vdx {

DeviceDialog_t::DeviceDialog_t(OperationSet_t required, MakeSteps_t makeSteps, QWidget* parent)
    : QWidget(parent), required_(std::move(required)), makeSteps_(std::move(makeSteps))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    combo_ = new QComboBox(this);
    combo_->setObjectName("8414");
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rescan_ = new QPushButton(QString::fromStdString(app::Text(20125)), this);
    rescan_->setObjectName("8415");
    // Without auto-default, Enter on this button would go to the window's default button; the
    // event filter installed next handles that key instead.
    rescan_->setAutoDefault(false);
    rescan_->installEventFilter(this);
    row->addWidget(combo_, 1);
    row->addWidget(rescan_);
    settingsArea_ = new QWidget(this);
    settingsArea_->setObjectName("8416");
    auto* settings = new QVBoxLayout(settingsArea_);
    settings->setContentsMargins(0, 0, 0, 0);
    host_ = std::make_unique<pal::gui::Window_t>();
    host_->Attach(settingsArea_);
    note_ = new QLabel(this);
    note_->setObjectName("8417");
    note_->setWordWrap(true);
    layout->addLayout(row);
    layout->addWidget(settingsArea_);
    layout->addWidget(note_, 1, Qt::AlignTop);
    combo_->setEnabled(false);
    rescan_->setEnabled(false);
    timer_ = new QTimer(this);
    // One shot, and starting it again restarts the wait, so several calls of Start within 50 ms
    // lead to a single search.
    timer_->setSingleShot(true);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    // The list being filled or emptied is no choice of the user's.
    connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!filling_) OnSelChangeDevice();
    });
    connect(rescan_, &QPushButton::clicked, this, [this] { OnRescan(); });
}

DeviceDialog_t::~DeviceDialog_t()
{
    listeners_.clear();
    HideShownSettings();
    // Cleared by hand while host_ still exists; left to member destruction, host_ would go before
    // the devices whose windows were created with it.
    devices_.clear();  // the settings windows go with their devices
}

void DeviceDialog_t::Start(const OperationSet_t& required)
{
    required_ = required;
    HideShownSettings();
    Empty();
    combo_->setEnabled(false);
    rescan_->setEnabled(false);
    timer_->start();
}

void DeviceDialog_t::Empty()
{
    // Clearing the combo box signals an index change; the flag keeps that from reaching
    // OnSelChangeDevice and the listeners halfway through.
    filling_ = true;
    combo_->clear();
    filling_ = false;
    devices_.clear();  // every device with its settings window
}

bool DeviceDialog_t::SearchPending() const { return timer_->isActive(); }

void DeviceDialog_t::OnTimer()
{
    timer_->stop();
    Search();
    // Set after Search, which reads it to decide whether to be quick. A failed search counts too,
    // since Search catches the error itself.
    searchedOnce_ = true;
    rescan_->setEnabled(true);
    Fill();
}

// The devices found stay listed when a step fails; the failure is shown below them.
void DeviceDialog_t::Search()
{
    searchError_.clear();
    note_->clear();
    SearchSteps_t steps = makeSteps_();
    std::vector<std::string> notes;
    try {
        EnumerateDevices(devices_, !searchedOnce_, steps, &notes);
    } catch (const std::exception& e) {
        // An exception with an empty text gets a stand-by sentence, because OnRescan tells a
        // failed search by searchError_ not being empty.
        searchError_ = e.what()[0] ? e.what() : "The search for devices failed.";
        note_->setText(QString::fromStdString(searchError_));
        return;
    }
    // A device that answers in a way no target reads is not offered: the note says where it is.
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "\n") + note;
    note_->setText(QString::fromStdString(text));
}

void DeviceDialog_t::Fill()
{
    filling_ = true;
    for (const std::unique_ptr<Device_t>& device : devices_) {
        try {
            if (Meets(device->Operations(), required_))
                combo_->addItem(QString::fromStdString(device->Name()), QVariant::fromValue(static_cast<void*>(device.get())));
        } catch (const glo::CommunicationsError_t&) {
            // a device that does not answer is left out
        }
    }
    std::string last;
    try {
        last = Settings().lastDevice.Get();
    } catch (const std::exception&) {
    }
    // The comparison ignores case. Without a match the first entry is chosen, and an empty list
    // gives -1, for no choice.
    const int match = last.empty() ? -1 : combo_->findText(QString::fromStdString(last), Qt::MatchFixedString);
    combo_->setCurrentIndex(match >= 0 ? match : (combo_->count() ? 0 : -1));
    filling_ = false;
    OnSelChangeDevice();
    combo_->setEnabled(combo_->count() > 0);
}

Device_t* DeviceDialog_t::GetSelectedDevice() const
{
    // The pointer is good until the next Start or OnRescan, both of which destroy the devices.
    const int index = combo_->currentIndex();
    return index < 0 ? nullptr : static_cast<Device_t*>(combo_->itemData(index).value<void*>());
}

void DeviceDialog_t::SaveLastDevice() const
{
    if (const Device_t* device = GetSelectedDevice()) Settings().lastDevice.Set(device->Name());
}

void DeviceDialog_t::HideShownSettings()
{
    if (shown_ < 0) return;
    for (QWidget* child : settingsArea_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->hide();
    shown_ = -1;
}

void DeviceDialog_t::OnSelChangeDevice()
{
    HideShownSettings();
    Device_t* device = GetSelectedDevice();
    if (device && device->HasSettings(required_)) {
        try {
            pal::gui::Dialog_t* settings = device->CreateSettingsWindow(required_, *host_);
            if (QWidget* widget = settings ? settings->GetWidget() : nullptr) {
                // Choosing a device again can bring back a window already in the layout, so it is
                // sized and added the first time only.
                if (settingsArea_->layout()->indexOf(widget) < 0) {
                    widget->setMinimumSize(widget->size());  // its controls are placed by the template
                    settingsArea_->layout()->addWidget(widget);
                }
                widget->show();
            }
            device->UpdateSettingsWindow(required_, *host_);
            shown_ = combo_->currentIndex();
        } catch (const std::exception& e) {
            note_->setText(QString::fromStdString(e.what()));
        }
    }
    // The dialog grows or shrinks to fit the settings window shown.
    settingsArea_->layout()->activate();
    // The inner layout is settled before the outer one, so that adjustSize works from the new size
    // at once instead of waiting for Qt's pending layout events.
    layout()->activate();
    adjustSize();
    for (DeviceDialogListener_t* listener : listeners_) listener->OnDeviceChanged();
}

void DeviceDialog_t::OnRescan()
{
    // A search still due from Start would otherwise run again right after this one.
    timer_->stop();
    HideShownSettings();
    Empty();
    Search();
    searchedOnce_ = true;
    rescan_->setEnabled(true);
    Fill();
    // A failed search already shows its error in the note. Otherwise an empty list has two causes:
    // no device was found (8410), or some were but none was listed (8411).
    if (combo_->count() > 0 || !searchError_.empty()) return;
    app::Tell(app::Text(devices_.empty() ? 8410 : 8411));
}

// Enter on the rescan button presses it rather than the wizard's default button.
bool DeviceDialog_t::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rescan_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Just Ctrl and Shift are tested, because Enter on the numeric keypad carries a modifier
        // of its own and must still press the button.
        if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            rescan_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vdx
