#ifndef TRANSFERTOOL_APP_WIZARDFRAME_H
#define TRANSFERTOOL_APP_WIZARDFRAME_H
// APP_WizardFrame.h - Moravel's one window: the frame that hosts the wizard of pages (what to
// do, maps, device, transfer) in its placeholder, with the button of the about box.

#include "APP_MapChoice.h"
#include "APP_RemovableMedia.h"
#include "pal/gui/PAL_Window.h"
#include "vdx/VDX_RemovableDrives.h"

#include <QDialog>
#include <QWizard>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace app {

// Where the wizard finds removable drives, and folders offered as drives besides them (a folder
// standing for a memory card).
struct DeviceSources_t {
    vdx::DriveSources_t drives;
    std::vector<std::string> extraFolders;
    // The Palm folder whose HotSync users are offered; unset: the one of Moravel's settings.
    std::optional<std::string> palmFolder;
};

class AboutDialog_t : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog_t(QWidget* parent = nullptr);
};

class ActionPage_t : public QWizardPage {
    Q_OBJECT
public:
    explicit ActionPage_t(QWidget* parent = nullptr);

private:
    QRadioButton* send_;
};

class MapsPage_t : public QWizardPage {
    Q_OBJECT
public:
    explicit MapsPage_t(std::vector<ProductMaps_t> products, QWidget* parent = nullptr);
    bool isComplete() const override;
    // The chosen maps of the product of the first chosen map (one product per image).
    const ProductMaps_t* ChosenProduct() const;
    std::vector<std::uint32_t> ChosenIds() const;
    std::uint64_t ChosenBytes() const;
    QTreeWidget* Tree() const { return tree_; }
    QLabel* TotalLabel() const { return total_; }

private:
    void OnItemChanged();
    std::vector<ProductMaps_t> products_;
    QTreeWidget* tree_;
    QLabel* total_;
    bool updating_ = false;
};

class DevicePage_t : public QWizardPage {
    Q_OBJECT
public:
    DevicePage_t(DeviceSources_t sources, const MapsPage_t& maps, QWidget* parent = nullptr);
    void initializePage() override;
    bool isComplete() const override;
    bool validatePage() override;
    // The chosen device (none while the list is empty).
    vdx::Device_t* ChosenDevice() const;
    // The folder of a chosen drive or folder ("" for any other device).
    std::string ChosenFolder() const;
    QListWidget* List() const { return list_; }
    QLabel* Note() const { return note_; }
    void AddFolder(const std::string& folder);
    // Offers the HotSync users of a Palm folder from now on (kept in the settings).
    void SetPalmFolder(const std::string& folder);
    void Search();

private:
    void AddDevice(std::unique_ptr<vdx::Device_t> device, const std::string& text);
    void AddPalmUsers();
    void AddPocketPc();
    void ShowSettingsOfChosen();
    DeviceSources_t sources_;
    std::vector<std::unique_ptr<vdx::Device_t>> devices_;  // by list row
    const MapsPage_t& maps_;
    QListWidget* list_;
    QLabel* note_;
    QWidget* settingsArea_;
    std::unique_ptr<pal::gui::Window_t> settingsHost_;
};

class TransferPage_t : public QWizardPage {
    Q_OBJECT
public:
    TransferPage_t(const MapsPage_t& maps, const DevicePage_t& device, QWidget* parent = nullptr);
    void initializePage() override;
    bool isComplete() const override { return done_; }
    // Sends the chosen maps behind the transfer's progress dialog; true when they are on the
    // device (the dialog is closed by the user, or by its Cancel during the copy).
    bool Send();
    QLabel* Result() const { return result_; }
    QProgressBar* Progress() const { return progress_; }

private:
    const MapsPage_t& maps_;
    const DevicePage_t& device_;
    QLabel* result_;
    QProgressBar* progress_;
    QPushButton* send_;
    bool done_ = false;
};

class WizardFrame_t : public QDialog {
    Q_OBJECT
public:
    explicit WizardFrame_t(std::vector<ProductMaps_t> products, DeviceSources_t sources = {}, QWidget* parent = nullptr);
    QWizard& Sheet() { return *sheet_; }
    MapsPage_t& Maps() { return *maps_; }
    DevicePage_t& Device() { return *device_; }
    TransferPage_t& Transfer() { return *transfer_; }
    QPushButton* AboutButton() const { return about_; }

protected:
    // With MORAVEL_EXIT_WHEN_SHOWN set, the frame closes once its first page is up (the start
    // benchmark).
    void showEvent(QShowEvent* event) override;

private:
    QWizard* sheet_;
    MapsPage_t* maps_;
    DevicePage_t* device_;
    TransferPage_t* transfer_;
    QPushButton* about_;
};

} // namespace app

#endif
