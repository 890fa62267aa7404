#ifndef APP_DATABASEDIALOG_H
#define APP_DATABASEDIALOG_H
// APP_DatabaseDialog.h - the base of the modal dialogs that edit records of a user database.
//
// While the dialog lives its own undo journal is the database's current one, so every field the
// dialog commits (each in its own transaction) is recorded there: Cancel undoes all of it, and
// when the dialog goes after OK its journal joins the enclosing one as one undoable step.
//
// Fields are committed as they are left. Qt tells the loss of focus after the new focus widget is
// known, so the base watches the named controls through an event filter: a control that loses
// the focus to an ordinary control is validated; one that loses it to a validation-free control
// (Cancel), to no control, or to another program validates nothing. Enter validates the focused
// control first and stays in the dialog when it is refused; Tab onto a validation-free control
// validates the control it leaves.

#include "afx/AFX_Dialog.h"
#include "jnl/JNL_Journal.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Observer.h"

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace app {

class DatabaseDialog_t : public afx::Dialog_t, public udb::StdObserver_t {
public:
    // The commands the Tab keys send to the dialog before the focus moves.
    enum : std::uint32_t { kTabForward = 9231, kTabBackward = 9232 };

    DatabaseDialog_t(udb::Database_t& database, std::uint32_t templateId, pal::gui::Window_t* parent,
                     std::vector<std::int32_t> validatedControls, std::vector<std::int32_t> validationFreeControls);
    ~DatabaseDialog_t() override;

    // True when the control's contents are acceptable (committed by the derived dialog).
    virtual bool ValidateControl(std::int32_t id);

    bool IsValidatedControl(std::int32_t id) const;
    bool IsValidationFreeControl(std::int32_t id) const;
    // True when the focus is nowhere in this program, on a window without a control id, or on a
    // validation-free control.
    bool FocusSkipsValidation() const;
    void ValidateBeforeTab(std::int32_t focusedId, std::int32_t targetId);

    udb::Database_t& GetDatabase() const noexcept { return database_; }
    journal::UndoJournal_t& GetDialogJournal() noexcept { return journal_; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    // Undoes everything done while the dialog was open, then ends it.
    void OnCancel() override;
    // A validated control lost the focus to another widget (of any program): unless the focus
    // went where validation is skipped, the control is validated.
    virtual void OnValidatedControlLeft(std::int32_t id);
    // The control id of the window that holds a widget (0: none).
    std::int32_t ControlIdOf(const QWidget* widget) const;

private:
    class FocusWatcher_t;
    void WatchValidatedControls();
    void OnTab(bool backward);

    udb::Database_t& database_;
    journal::UndoJournal_t journal_;
    const std::vector<std::int32_t> validated_;
    const std::vector<std::int32_t> validationFree_;
    std::unique_ptr<FocusWatcher_t> watcher_;
};

} // namespace app

#endif
