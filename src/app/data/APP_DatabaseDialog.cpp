// APP_DatabaseDialog.cpp - the record dialogs' edit scope and their commit-on-leave protocol.

#include "APP_DatabaseDialog.h"

#include "glo/GLO_Exception.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace app {

// Watches the widgets of the validated controls (their inner widgets too, as a combo box's
// edit) for the loss of the focus to a widget outside the control.
class DatabaseDialog_t::FocusWatcher_t : public QObject {
public:
    explicit FocusWatcher_t(DatabaseDialog_t& dialog) : dialog_(dialog) {}

    // Enters the control and its present descendants under one id, so that a move between them can
    // be told from a move out of the control. Descendants created after this call are not watched.
    void Watch(std::int32_t id, QWidget* control)
    {
        control->installEventFilter(this);
        controls_.push_back({id, control});
        for (QWidget* inner : control->findChildren<QWidget*>()) {
            inner->installEventFilter(this);
            controls_.push_back({id, inner});
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup of the control itself, or the window losing its activation (another program,
        // a message box), is no leaving of the control.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
        const auto found = std::find_if(controls_.begin(), controls_.end(), [watched](const Entry_t& e) { return e.widget == watched; });
        if (found == controls_.end()) return false;
        // Qt has already switched the focus widget when FocusOut is delivered, so this is the
        // widget that gains the focus, or null.
        const QWidget* now = QApplication::focusWidget();
        const auto owner = std::find_if(controls_.begin(), controls_.end(), [now](const Entry_t& e) { return e.widget == now; });
        // The null test matters: a destroyed widget leaves a null QPointer in controls_, and a
        // null focus would match that entry. From a combo box to its own edit both ids are equal,
        // and nothing is validated.
        if (now != nullptr && owner != controls_.end() && owner->id == found->id) return false;
        const std::int32_t id = found->id;
        dialog_.OnValidatedControlLeft(id);
        // The event is watched and never consumed, so the control still sees its own loss of
        // focus.
        return false;
    }

private:
    struct Entry_t {
        std::int32_t id;
        QPointer<QWidget> widget;
    };
    DatabaseDialog_t& dialog_;
    std::vector<Entry_t> controls_;
};

DatabaseDialog_t::DatabaseDialog_t(udb::Database_t& database, std::uint32_t templateId, pal::gui::Window_t* parent,
                                   std::vector<std::int32_t> validatedControls,
                                   std::vector<std::int32_t> validationFreeControls)
    : afx::Dialog_t(templateId, parent), database_(database), journal_(database),
      validated_(std::move(validatedControls)), validationFree_(std::move(validationFreeControls))
{
    database_.AddObserver(this);
}

DatabaseDialog_t::~DatabaseDialog_t()
{
    // The watcher goes first, so that a focus change during the rest of the destruction cannot
    // call back into a half-destroyed dialog. An exception must not leave a destructor, hence the
    // catch around the deregistration.
    watcher_.reset();
    try {
        database_.RemoveObserver(this);
    } catch (...) {
    }
}

bool DatabaseDialog_t::ValidateControl(std::int32_t) { return true; }

bool DatabaseDialog_t::IsValidatedControl(std::int32_t id) const
{
    return std::find(validated_.begin(), validated_.end(), id) != validated_.end();
}

bool DatabaseDialog_t::IsValidationFreeControl(std::int32_t id) const
{
    return std::find(validationFree_.begin(), validationFree_.end(), id) != validationFree_.end();
}

// Climbs from an inner widget, such as the edit in a combo box, to the first ancestor that is a
// window with an id other than 0. The result is 0 for the dialog itself, for widgets outside it
// and for null.
std::int32_t DatabaseDialog_t::ControlIdOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w != nullptr && w != GetWidget(); w = w->parentWidget())
        if (const pal::gui::Window_t* window = pal::gui::Window_t::FromWidget(w)) {
            if (window == this) return 0;
            if (window->GetControlId() != 0) return window->GetControlId();
        }
    return 0;
}

// True when the focus is nowhere, on something without a control id, or on a control listed as
// validation-free, such as one that should be reachable with an unfinished entry.
bool DatabaseDialog_t::FocusSkipsValidation() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return true;
    const std::int32_t id = ControlIdOf(focus);
    return id == 0 || IsValidationFreeControl(id);
}

// Tab onto a validation-free control is the case that OnValidatedControlLeft skips, so the check
// is made here. For other targets it is left to the focus change, which avoids validating twice.
// The result is not used: the focus moves either way.
void DatabaseDialog_t::ValidateBeforeTab(std::int32_t focusedId, std::int32_t targetId)
{
    if (IsValidatedControl(focusedId) && IsValidationFreeControl(targetId)) ValidateControl(focusedId);
}

void DatabaseDialog_t::OnValidatedControlLeft(std::int32_t id)
{
    if (!FocusSkipsValidation()) ValidateControl(id);
}

bool DatabaseDialog_t::OnInitDialog()
{
    const bool result = afx::Dialog_t::OnInitDialog();
    WatchValidatedControls();
    return result;
}

void DatabaseDialog_t::WatchValidatedControls()
{
    // A new watcher replaces an earlier one, so controls are not watched twice. Ids without a
    // control or widget are passed over.
    watcher_ = std::make_unique<FocusWatcher_t>(*this);
    for (const std::int32_t id : validated_)
        if (pal::gui::Window_t* control = Item(id); control != nullptr && control->GetWidget() != nullptr)
            watcher_->Watch(id, control->GetWidget());
}

bool DatabaseDialog_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    if (key.key == pal::gui::kVkTab && !key.control) {
        // The command runs now; the key then goes on, so the focus still moves.
        OnCommand(static_cast<std::int32_t>(key.shift ? kTabBackward : kTabForward), 0);
    } else if (key.key == pal::gui::kVkReturn && GetWidget() != nullptr) {
        if (const QWidget* focus = QApplication::focusWidget()) {
            const std::int32_t id = ControlIdOf(focus);
            // A failed check consumes Return, so the key does not reach the base dialog and the
            // entry stays open for correction.
            if (id != 0 && IsValidatedControl(id) && !ValidateControl(id)) return true;
        }
    }
    return afx::Dialog_t::PreTranslateKey(key);
}

bool DatabaseDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == static_cast<std::int32_t>(kTabForward) || sourceId == static_cast<std::int32_t>(kTabBackward)) {
        OnTab(sourceId == static_cast<std::int32_t>(kTabBackward));
        return true;
    }
    return afx::Dialog_t::OnCommand(sourceId, code);
}

void DatabaseDialog_t::OnTab(bool backward)
{
    QWidget* focus = QApplication::focusWidget();
    glo::Assert(focus != nullptr, "DatabaseDialog", backward ? 131 : 107);
    QWidget* dialog = GetWidget();
    QWidget* target = focus;
    // Follows Qt's focus chain to the next widget that Tab could reach: inside the dialog,
    // enabled, visible and accepting Tab. Coming back to the start means that there is none, and
    // the assertion below reports it.
    for (;;) {
        target = backward ? target->previousInFocusChain() : target->nextInFocusChain();
        if (target == nullptr || target == focus) {
            target = nullptr;
            break;
        }
        if (dialog->isAncestorOf(target) && (target->focusPolicy() & Qt::TabFocus) && target->isEnabled() &&
            target->isVisibleTo(dialog))
            break;
    }
    glo::Assert(target != nullptr, "DatabaseDialog", backward ? 137 : 113);
    ValidateBeforeTab(ControlIdOf(focus), ControlIdOf(target));
}

void DatabaseDialog_t::OnCancel()
{
    journal_.MergeTransactions();
    // The journal is taken off the database before it is replayed, so that the changes made by the
    // replay are not recorded into the journal being read. The inner scope ends the detachment
    // before the base class closes the dialog.
    database_.SetJournal(nullptr);
    {
        udb::Detach_t detached(*this, database_);
        database_.Replay(journal_);
    }
    afx::Dialog_t::OnCancel();
}

} // namespace app
