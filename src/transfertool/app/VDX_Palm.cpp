/*
 * Sends maps to a Palm user through a modal progress dialog and takes tracks back from the track
 * conduit's file. The location selected in the settings window is picked up by the next Send and
 * remembered in the program's settings. Each Send makes a new work record, shared with the worker
 * thread and guarded by its mutex, and LastResultText reads that record afterwards. Calls that ask
 * the Palm desktop for something run while a plm::Libraries_t is alive in the calling scope.
 */
#include "VDX_Palm.h"

#include "APP_Text.h"
#include "VDX_PalmXferDialog.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "doc/DOC_Info.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "transfertool/plm/PLM_Libraries.h"
#include "udb/UDB_File.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_SmartTempFile.h"

#include <QListWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

namespace {

constexpr std::int32_t kSettingsTemplate = 8411;
constexpr std::int32_t kLocationList = 8412;

// The cast fails, and the assertion with it, if the template's control under this id is not a list
// widget.
QListWidget* LocationList(const pal::gui::Dialog_t& dialog)
{
    QWidget* item = afx::GetDlgItem(dialog, kLocationList).GetWidget();
    auto* list = qobject_cast<QListWidget*>(item);
    glo::Assert(list != nullptr, __FILE__, __LINE__);
    return list;
}

// kNoFile stands for a missing, unreadable, irregular or too short file alike. Receive treats it
// as having no tracks, while kOther gets a warning of its own.
enum class Signature_t { kNoFile, kOurs, kOther };

// Whether the file opens as a regular file (never waiting on a pipe), and whether it starts with
// the signature of our user-data files; one too short for a signature holds nothing.
Signature_t ReadSignature(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Signature_t::kNoFile;
    struct stat st;
    unsigned char bytes[4] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Reading is attempted only on a regular file, and fewer than four bytes count as no
    // signature.
    const bool whole = regular && ::read(fd, bytes, 4) == 4;
    ::close(fd);
    if (!whole) return Signature_t::kNoFile;
    // Put together with the lowest byte first, whatever the host's byte order: bytes 01 02 03 04
    // give 0x04030201.
    const std::uint32_t signature = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                    static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return signature == doc::kSignature ? Signature_t::kOurs : Signature_t::kOther;
}


// Runs while the base class's arguments are evaluated, so the toolkit is installed before the
// dialog itself is constructed.
pal::DialogTemplate_t SettingsTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(kSettingsTemplate);
}

} // namespace

PalmSettingsDlg_t::PalmSettingsDlg_t(std::string user)
    : pal::gui::Dialog_t(kSettingsTemplate, SettingsTemplate()), user_(std::move(user))
{
}

bool PalmSettingsDlg_t::OnInitDialog()
{
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    QListWidget* list = LocationList(*this);
    list->setObjectName(QString::number(kLocationList));  // found by its id, as the code's other lists
    list->clear();
    // This must stay row 0: it is the fallback selection below, and Send uses the same text for
    // the handheld's memory.
    list->addItem(QString::fromStdString(app::Text(8100)));
    {
        plm::Libraries_t libraries;
        for (const auto& [name, id] : plm::ListInstallLocations(user_)) list->addItem(QString::fromStdString(name));
    }
    // The location chosen last, found without case; else the handheld's memory.
    const QString last = QString::fromStdString(Settings().palmLocation.Get());
    // An empty setting is not searched for, and a location that no longer exists finds nothing;
    // both select row 0.
    const QList<QListWidgetItem*> found = last.isEmpty() ? QList<QListWidgetItem*>() : list->findItems(last, Qt::MatchFixedString);
    list->setCurrentRow(found.isEmpty() ? 0 : list->row(found.front()));
    return result;
}

std::string PalmSettingsDlg_t::Chosen() const
{
    QListWidget* list = LocationList(*this);
    const QListWidgetItem* item = list->currentItem();
    // In Qt a current item need not be selected, so both are tested. On an empty result Send keeps
    // its default location.
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

// Members are initialized in the order they are declared, so name_ reads user before user_ moves
// from it. Swapping the two declarations would break the name.
Palm_t::Palm_t(std::string user) : name_(app::Text(8402) + " (" + user + ")"), user_(std::move(user)) {}

Palm_t::~Palm_t()
{
    settings_.reset();
    received_.reset();
}

const OperationSet_t& Palm_t::Operations() const
{
    // One set for every Palm target, made anew on each call.
    static OperationSet_t operations;
    // Assigning afresh drops a kReceiveTracks left by an earlier call. The reference returned is
    // to this shared set, so a later call changes what earlier callers see.
    operations = {kSendMaps};
    plm::Libraries_t libraries;
    if (plm::IsConduitInstalled(plm::kTrackConduitCreator)) operations.insert(kReceiveTracks);
    return operations;
}

bool Palm_t::HasSettings(const OperationSet_t& operations) const { return operations.count(kSendMaps) != 0; }

bool Palm_t::HasSettingsFor(Operation_t operation) const { return operation == kSendMaps; }

pal::gui::Dialog_t* Palm_t::CreateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent)
{
    glo::Assert(HasSettings(operations), __FILE__, __LINE__);
    if (!settings_) {
        // Kept in a local until the window has been created, so a failure leaves settings_ empty
        // and the next call tries again. Once it is made, later calls return it and do not use
        // parent.
        auto settings = std::make_unique<PalmSettingsDlg_t>(user_);
        glo::Assert(settings->CreateModeless(&parent), __FILE__, __LINE__);
        settings_ = std::move(settings);
    }
    return settings_.get();
}

void Palm_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    // A new record for each send, so nothing still holding the previous one can alter this result.
    // The old outcome is gone even if choosing the maps throws.
    work_ = std::make_shared<PalmWork_t>();
    work_->chosen = MapsToSend(database, items);
    plm::Libraries_t libraries;  // the worker's desktop calls run inside this scope
    // Declared before the dialog and therefore destroyed after it: the dialog lets go of its
    // worker while the image and the libraries still exist.
    const win::SmartTempFile_t image(win::GetTempFolder(), "tmp");
    work_->imagePath = image.GetName();
    work_->user = user_;
    work_->handheldLocation = app::Text(8100);
    work_->location = work_->handheldLocation;
    work_->stagingFolder = win::GetTempFolder();
    if (settings_) {
        const std::string chosen = settings_->Chosen();
        if (!chosen.empty()) {
            work_->location = chosen;
            // Remembered before the transfer starts, so the choice is kept even if the send fails.
            Settings().palmLocation.Set(chosen);
        }
    }
    PalmXferDialog_t dialog(work_);
    dialog.DoModal();
    std::lock_guard<std::mutex> hold(work_->mutex);
    // Only done decides, not the dialog's result, so a cancelled and a failed send look the same
    // to the caller. The record stays for LastResultText, which then returns its failure text.
    if (!work_->done) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

std::string Palm_t::LastResultText() const
{
    if (!work_) return {};
    std::lock_guard<std::mutex> hold(work_->mutex);
    if (!work_->done) return work_->failure;
    return app::CountText(20505, 20147, work_->maps, {win::FormatByteCount(work_->bytes), user_, work_->location});
}

const udb::Database_t& Palm_t::Receive(const ItemSet_t&)
{
    plm::Libraries_t libraries;
    const pal::gui::WaitCursor_t wait;
    // Starting from an empty database lets a missing file, an unset path or a plm::Exception_t all
    // fall through to the warning about no tracks at the end.
    received_ = std::make_unique<udb::Database_t>("", 3);
    try {
        const glo::Optional_t<std::string> path = plm::GetUserSettings(user_).GetTrackFileName();
        if (path.IsSet()) {
            const Signature_t signature = ReadSignature(path.Get());
            if (signature == Signature_t::kOther) {
                app::Tell(app::Text(8408, {"Moravel"}), app::Severity_t::kWarning);
                throw IncompleteTransfer_t(__FILE__, __LINE__);
            }
            if (signature == Signature_t::kOurs) try {
                    received_ = udb::LoadDatabaseFile(path.Get(), "", 3);
                } catch (const udb::NewerVersion_t&) {
                    app::Tell(app::Text(8408, {"Moravel"}), app::Severity_t::kWarning);
                    throw IncompleteTransfer_t(__FILE__, __LINE__);
                } catch (const glo::FileError_t&) {
                    // A damaged file of ours reads as nothing.
                    received_ = std::make_unique<udb::Database_t>("", 3);
                }
        }
    } catch (const plm::Exception_t&) {
    }
    // The conduit's file is a whole user-data file: only its tracks are what was asked for.
    received_->EraseAllRoutes();
    received_->EraseAllWaypoints();
    received_->EraseAllMaps();
    const udb::Database_t& db = *received_;
    if (db.GetTracks().empty()) {
        app::Tell(app::Text(5762, {app::Text(5769)}), app::Severity_t::kWarning);
        throw IncompleteTransfer_t(__FILE__, __LINE__);
    }
    // The caller gets a reference into received_, valid until the next Receive or the end of this
    // object.
    return db;
}

} // namespace vdx
