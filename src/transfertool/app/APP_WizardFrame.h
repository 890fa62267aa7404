#ifndef TRANSFERTOOL_APP_WIZARDFRAME_H
#define TRANSFERTOOL_APP_WIZARDFRAME_H
// APP_WizardFrame.h - Moravel's one window: the frame that hosts the wizard of pages (what to
// do, maps, user data, device, transfer) in its placeholder, with the button of the about box.

#include "APP_MapChoice.h"
#include "APP_RemovableMedia.h"
#include "udb/UDB_Database.h"
#include "pal/gui/PAL_Window.h"
#include "VDX_DeviceDialog.h"
#include "vdx/VDX_RemovableDrives.h"

#include <QDialog>
#include <QWizard>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace app {

// A text of ours as the toolkit shows it.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

// Where the wizard finds removable drives, the folders offered as drives besides them and the
// Palm folder.
using DeviceSources_t = vdx::SearchSources_t;

class AboutDialog_t : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog_t(QWidget* parent = nullptr);
};

// The pages in the order of the sheet; receiving skips the maps.
enum PageId_t : int { kActionPage, kMapsPage, kUserDataPage, kDevicePage, kTransferPage };

class ActionPage_t : public QWizardPage {
    Q_OBJECT
public:
    explicit ActionPage_t(QWidget* parent = nullptr);
    int nextId() const override;
    // Send maps and user data (true), or receive user data or the map list.
    bool Sending() const;
    QRadioButton* SendButton() const { return send_; }
    QRadioButton* ReceiveButton() const { return receive_; }

private:
    QRadioButton* send_;
    QRadioButton* receive_;
};

class MapsPage_t : public QWizardPage {
    Q_OBJECT
public:
    explicit MapsPage_t(std::vector<ProductMaps_t> products, QWidget* parent = nullptr);
    bool isComplete() const override;
    // A chosen map and the product it belongs to.
    struct ChosenMap_t {
        const ProductMaps_t* product;
        const MapEntry_t* map;
    };
    // The chosen maps of every product, product by product: one image holds the maps of any
    // number of products, each map's file named by its number.
    std::vector<ChosenMap_t> ChosenMaps() const;
    std::vector<std::uint32_t> ChosenIds() const;
    std::uint64_t ChosenBytes() const;
    // Two chosen maps of the same number (products made apart with the same numbers): the
    // first such pair, which keeps the page from completing.
    std::optional<std::pair<ChosenMap_t, ChosenMap_t>> ClashingMaps() const;
    QTreeWidget* Tree() const { return tree_; }
    QLabel* TotalLabel() const { return total_; }

private:
    void OnItemChanged();
    std::vector<ProductMaps_t> products_;
    QTreeWidget* tree_;
    QLabel* total_;
    bool updating_ = false;
};

// What goes with the maps, or what is received: the kinds of user data (and the map list) and,
// when sending, the file they come from: Tarvik's own user data or a .udb, .gpx or .loc file.
class UserDataPage_t : public QWizardPage {
    Q_OBJECT
public:
    UserDataPage_t(const ActionPage_t& action, const MapsPage_t& maps, QWidget* parent = nullptr);
    void initializePage() override;
    bool isComplete() const override;
    // Reads the file the user data comes from; stays on the page with the reason when it fails.
    bool validatePage() override;
    // The operations chosen for the transfer (sending the maps when there are any).
    vdx::OperationSet_t Operations() const;
    bool Sending() const;
    // The user data read by the last validatePage (none when no user data goes).
    std::shared_ptr<const udb::Database_t> Loaded() const { return loaded_; }
    // The box of one kind: kSendWaypoints, kSendRoutes, kSendTracks or kReceiveMapList.
    QCheckBox* Box(vdx::Operation_t kind) const;
    // Sends the user data of this file instead of Tarvik's.
    void UseFile(const std::string& path);
    QLabel* Note() const { return note_; }

private:
    void Browse();
    void TellComplete();
    std::string SourceFile() const;
    const ActionPage_t& action_;
    const MapsPage_t& maps_;
    QCheckBox* kinds_[4];  // map list, waypoints, routes, tracks
    QWidget* source_;
    QRadioButton* tarvik_;
    QRadioButton* other_;
    QLineEdit* file_;
    QLabel* note_;
    std::shared_ptr<const udb::Database_t> loaded_;
    bool toldComplete_ = false;
};

class DevicePage_t : public QWizardPage, public vdx::DeviceDialogListener_t {
    Q_OBJECT
public:
    DevicePage_t(DeviceSources_t sources, const MapsPage_t& maps, const UserDataPage_t& data, QWidget* parent = nullptr);
    // Starts the search for devices that can do what was chosen.
    void initializePage() override;
    bool isComplete() const override;
    bool validatePage() override;
    // Says why nothing is offered once a search has found nothing suitable.
    void OnDeviceChanged() override;
    // The chosen device (none while the list is empty).
    vdx::Device_t* ChosenDevice() const { return dialog_->GetSelectedDevice(); }
    // The folder of a chosen drive or folder ("" for any other device).
    std::string ChosenFolder() const;
    vdx::DeviceDialog_t& Dialog() const { return *dialog_; }
    QComboBox* List() const { return dialog_->Combo(); }
    QLabel* Note() const { return note_; }
    // Opens the unit dialog of the chosen GPS unit; enabled only while one is chosen.
    QPushButton* UnitButton() const { return unit_; }
    // Offers the folder as a drive from now on, and searches again.
    void AddFolder(const std::string& folder);
    // Offers the HotSync users of a Palm folder from now on (kept in the settings).
    void SetPalmFolder(const std::string& folder);

private:
    DeviceSources_t sources_;
    const MapsPage_t& maps_;
    const UserDataPage_t& data_;
    vdx::DeviceDialog_t* dialog_;
    QLabel* note_;
    QPushButton* unit_;
};

class TransferPage_t : public QWizardPage {
    Q_OBJECT
public:
    TransferPage_t(const MapsPage_t& maps, const UserDataPage_t& data, const DevicePage_t& device, QWidget* parent = nullptr);
    void initializePage() override;
    bool isComplete() const override { return done_; }
    // What this transfer does: the kinds chosen on the user-data page that the chosen device
    // takes (what is announced, sent or received).
    vdx::OperationSet_t Operations() const;
    // Sends the chosen maps and user data behind the transfer's progress dialog; true when they
    // are on the device (the dialog is closed by the user, or by its Cancel during the copy).
    bool Send();
    // Receives the chosen kinds from the device; true when something came.
    bool Receive();
    // Saves what was received as .gpx or .udb (by the name's extension); the path written, or ""
    // after the message of why not.
    std::string SaveReceived(const std::string& path);
    // What the last Receive brought (none before it), shared with the caller.
    std::shared_ptr<const udb::Database_t> Received() const { return received_; }
    QLabel* Result() const { return result_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* SaveButton() const { return save_; }

private:
    void Run();
    void AskAndSave();
    std::unique_ptr<udb::Database_t> DatabaseToSend() const;
    const MapsPage_t& maps_;
    const UserDataPage_t& data_;
    const DevicePage_t& device_;
    QLabel* result_;
    QProgressBar* progress_;
    QPushButton* go_;
    QPushButton* save_;
    std::shared_ptr<const udb::Database_t> received_;
    bool done_ = false;
};

class WizardFrame_t : public QDialog {
    Q_OBJECT
public:
    explicit WizardFrame_t(std::vector<ProductMaps_t> products, DeviceSources_t sources = {}, QWidget* parent = nullptr);
    QWizard& Sheet() { return *sheet_; }
    ActionPage_t& Action() { return *action_; }
    MapsPage_t& Maps() { return *maps_; }
    UserDataPage_t& UserData() { return *data_; }
    DevicePage_t& Device() { return *device_; }
    TransferPage_t& Transfer() { return *transfer_; }
    QPushButton* AboutButton() const { return about_; }

protected:
    // With MORAVEL_EXIT_WHEN_SHOWN set, the frame closes once its first page is up (the start
    // benchmark).
    void showEvent(QShowEvent* event) override;

private:
    QWizard* sheet_;
    ActionPage_t* action_;
    MapsPage_t* maps_;
    UserDataPage_t* data_;
    DevicePage_t* device_;
    TransferPage_t* transfer_;
    QPushButton* about_;
};

} // namespace app

#endif
