// APP_MainFrameShell.cpp - the main frame's commands around the program as a whole: the product
// switch and its failures, the device choice, renaming the unit, printing the map, help; and
// the frame's window rules: the activating click, the minimum height, the status row's maximum
// and the USB menu item.

#include "APP_MainFrame.h"

#include "APP_MapView.h"
#include "APP_ShellDialogs.h"
#include "APP_FormView.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_Simulator.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_MapWindow.h"
#include "dsk/DSK_Exceptions.h"
#include "pal/PAL_Folders.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Folders.h"
#include "xfr/XFR_CommSettings.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace app {

namespace {

constexpr std::uint32_t kFrameOkCancelQuestion = pal::gui::kMbOkCancel | pal::gui::kMbIconQuestion | pal::gui::kMbDefButton2;

QString ShellText(std::uint32_t id)
{
    return QString::fromStdString(Text(id));
}

bool FrameFileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::optional<std::string> AskUnitName(const std::string& present)
{
    GenericInputDialog_t<std::string> dialog(Text(454, {present}), Text(455), Text(471), false, 1);
    if (dialog.DoModal() != pal::gui::kIdOk) return std::nullopt;
    return dialog.GetValue();
}

void MainFrame_t::SwitchProduct(std::uint32_t code)
{
    try {
        if (productLoader) productLoader(code);
        else SelectProduct(code);
    } catch (const dsk::MediaUnavailable_t&) {
        // The medium holding the maps was not supplied: the map stays as it was.
    } catch (const glo::LocaleDoesNotExist_t&) {
        ShellMessageBox(Text(8941), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        mapView_->SelectBaseMap();
        ShowNoProductSelected();
    }
    if (QWidget* map = mapView_->GetMapWindow().GetWidget()) map->setFocus();
}

void MainFrame_t::ShowNoProductSelected()
{
    // The base map has no entry of its own in the list: none is selected.
    if (productBox_) {
        const QSignalBlocker quiet(productBox_);
        productBox_->setCurrentIndex(-1);
    }
    UpdateRuntimeChecks();
    SetPaneText(2, {});
}

void MainFrame_t::ScheduleLinkRestart()
{
    // Armed again, not queued: several changes within the half second restart the link once.
    linkRestartTimer_->start(500);
}

bool MainFrame_t::IsLinkRestartScheduled() const
{
    return linkRestartTimer_->isActive();
}

void MainFrame_t::SelectDevice(const std::function<int()>& runDialog)
{
    const bool simulating = IsSimulatorRunning();
    if (simulating) {
        if (ShellMessageBox(Text(536), kFrameOkCancelQuestion) != pal::gui::kIdOk) return;
        StopSimulator();
    } else {
        const glo::Optional_t<Status_t>& status = PvtServer_t::Instance().GetStatus();
        if (status.IsSet() && status.Get() == kIdentified && ShellMessageBox(Text(443), kFrameOkCancelQuestion) != pal::gui::kIdOk)
            return;
    }
    StopLink();
    if (runDialog() == pal::gui::kIdOk) {
        settings_.transferInitialized.Set(true);
        mapView_->GetMapWindow().Invalidate(true);
        RestartLink();
        return;
    }
    if (simulating) {
        StartSimulator();
    } else {
        RestartLink();
    }
}

bool MainFrame_t::CanRenameUnit() const
{
    return FrameServer_t::Instance().GetProtocols().IsSet() && xfr::CommSettings().GetTransferMethod() == xfr::XferMethod_t::kUsb;
}

void MainFrame_t::RenameUnit(const std::function<std::optional<std::string>(const std::string& present)>& ask)
{
    FrameServer_t& frames = FrameServer_t::Instance();
    const auto& protocols = frames.GetProtocols();
    const auto& name = frames.GetUnitName();
    if (!protocols.IsSet() || !protocols.Get().Holds({'A', 601}) || !name.IsSet()) {
        ShellMessageBox(Text(2717), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        return;
    }
    const std::optional<std::string> wanted = ask(name.Get().name);
    if (!wanted || wanted->empty()) return;
    // The frame goes to the receive thread's queue, which sends it to the unit.
    frames.Send(ioa::UnitNamePacket_t(*wanted).Write(), 3000);
}

std::string MainFrame_t::HelpFile()
{
    // Beside the program, in the installation's documents, or the source tree's of a build.
    const std::string folder = pal::FolderOf(pal::ProgramPath());
    std::vector<std::string> candidates = {folder + "README.md", folder + "../share/doc/velmor/README.md"};
#ifdef TARVIK_SOURCE_README
    candidates.push_back(TARVIK_SOURCE_README);
#endif
    for (const std::string& path : candidates)
        if (FrameFileExists(path)) return path;
    return {};
}

QPrinter& MainFrame_t::GetPrinter()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setDocName("Tarvik");
        printer_->setCreator("Tarvik");
    }
    return *printer_;
}

bool MainFrame_t::PrintMap(bool direct)
{
    if (mapView_->GetProductCode() == 0) return false;
    QPrinter& printer = GetPrinter();
    if (!direct) {
        QPrintDialog dialog(&printer, this);
        mapView_->OnPreparePrinting(dialog);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    return mapView_->OnPrint(printer);
}

bool MainFrame_t::PrintPreview()
{
    if (mapView_->GetProductCode() == 0) return false;
    QPrintPreviewDialog dialog(&GetPrinter(), this);
    dialog.setObjectName("PrintPreview");
    dialog.setWindowTitle(ShellText(57609).section('\n', 1, 1));
    bool painted = false;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &painted](QPrinter* printer) {
        Guarded("print preview", [&] { painted = mapView_->OnPrint(*printer) || painted; });
    });
    dialog.resize(std::max(640, width() * 3 / 4), std::max(480, height() * 3 / 4));
    dialog.exec();
    return painted;
}

void MainFrame_t::UpdateUsbMenuItem(const std::string& driversFolder)
{
    if (!usbMenu_) return;
    QAction* rename = Action(9244);
    QAction* before = Action(33876);
    if (!rename || !before) return;
    usbMenu_->removeAction(rename);
    std::string drivers = driversFolder.empty() ? win::GetDriversFolder() : driversFolder;
    if (!drivers.empty() && drivers.back() != '/') drivers += '/';
    if (!FrameFileExists(drivers + "vlmrusb.sys")) return;
    rename->setText(ShellText(2730).section('\t', 0, 0));
    usbMenu_->insertAction(before, rename);
}

int MainFrame_t::StatusRowMaximum(int statusHeight, int mapHeight, int formHeight, int splitterHeight)
{
    return std::min(100, statusHeight + mapHeight + (splitterHeight - mapHeight - formHeight) / 2);
}

void MainFrame_t::UpdateMinimumHeight()
{
    if (!formSplitter_ || !mapView_ || !isVisible()) return;
    const QList<int> form = formSplitter_->sizes();
    const QList<int> status = statusSplitter_->sizes();
    if (form.size() < 2 || status.empty()) return;
    // What the user can take away by making the frame smaller is the map view, nothing else.
    setMinimumHeight(std::max(0, height() - form[0]));
    if (statusRow_->isVisible())
        statusRow_->setMaximumHeight(std::max(statusRow_->minimumHeight(), StatusRowMaximum(status[0], form[0], form[1], formSplitter_->height())));
}

void MainFrame_t::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    UpdateMinimumHeight();
}

void MainFrame_t::OnActivate(bool active)
{
    if (!active) {
        frameInactive_ = true;
        return;
    }
    activatedAt_ = std::chrono::steady_clock::now();
}

bool MainFrame_t::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* map = mapView_ ? mapView_->GetMapWindow().GetWidget() : nullptr;
    if (watched == map && map) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            // The press that brings the inactive frame to the front (it comes just before or
            // just after the activation) only activates it.
            const bool activating =
                frameInactive_ && (!isActiveWindow() || std::chrono::steady_clock::now() - activatedAt_ < std::chrono::milliseconds(300));
            frameInactive_ = false;
            if (activating) {
                ++eatenActivationClicks_;
                eatRelease_ = true;
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && eatRelease_) {
            eatRelease_ = false;
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace app
