#ifndef VDX_DEVICEDIALOG_H
#define VDX_DEVICEDIALOG_H
// VDX_DeviceDialog.h - the choice of the device for a transfer, embedded in a page: it searches
// the attached devices shortly after it is started, lists those that can do the required
// operations, preselects the one used last, shows the chosen device's settings window below the
// list, searches again on request and tells its listeners when the choice changes.

#include "VDX_DeviceSearch.h"
#include "pal/gui/PAL_Window.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vdx {

class DeviceDialogListener_t {
public:
    virtual ~DeviceDialogListener_t() = default;
    // The choice changed, or a search has just filled the list: ask the dialog for the device.
    virtual void OnDeviceChanged() = 0;
};

class DeviceDialog_t : public QWidget {
    Q_OBJECT
public:
    // The steps of each search, made anew for it.
    using MakeSteps_t = std::function<SearchSteps_t()>;
    DeviceDialog_t(OperationSet_t required, MakeSteps_t makeSteps, QWidget* parent = nullptr);
    ~DeviceDialog_t() override;

    // Empties the list and runs a search 50 ms from now for these operations (quick until the
    // first search has run).
    void Start(const OperationSet_t& required);
    // The device of the chosen entry (owned by the dialog), none when nothing is chosen.
    Device_t* GetSelectedDevice() const;
    // Remembers the chosen device's name as the one to preselect next time.
    void SaveLastDevice() const;
    // Not owned; the set is emptied with the dialog.
    void AddListener(DeviceDialogListener_t* listener) { listeners_.insert(listener); }
    // Searches again, in full; tells the user when nothing suitable is found.
    void OnRescan();
    const OperationSet_t& Required() const noexcept { return required_; }
    bool SearchedOnce() const noexcept { return searchedOnce_; }
    // A search is due (started, its timer not yet run out).
    bool SearchPending() const;
    // Why the last search stopped early ("" when it did not).
    const std::string& SearchError() const noexcept { return searchError_; }
    QComboBox* Combo() const { return combo_; }
    QPushButton* RescanButton() const { return rescan_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTimer();
    void Search();
    void Fill();
    void Empty();
    void OnSelChangeDevice();
    void HideShownSettings();

    QComboBox* combo_;
    QPushButton* rescan_;
    QWidget* settingsArea_;
    QLabel* note_;
    QTimer* timer_;
    DeviceList_t devices_;
    OperationSet_t required_;
    MakeSteps_t makeSteps_;
    bool searchedOnce_ = false;
    bool filling_ = false;
    std::set<DeviceDialogListener_t*> listeners_;
    std::unique_ptr<pal::gui::Window_t> host_;
    int shown_ = -1;
    std::string searchError_;
};

} // namespace vdx

#endif
