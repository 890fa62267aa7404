#ifndef PAL_DIALOG_H
#define PAL_DIALOG_H
// PAL_Dialog.h - dialogs built at run time from a dialog template of the resource file: every
// control of the template becomes a widget at its place in dialog units, with its control id, and
// a default control object; toolkit classes bind their own control objects to items by id
// (Window_t::Attach through BindItem). Modal (DoModal) and modeless (CreateModeless) dialogs,
// the Enter / Esc / close-box rules, and dialog data exchange.

#include "pal/PAL_ResourceTemplates.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pal::gui {

class Dialog_t;

// Direction and target of one data exchange (UpdateData).
class DataExchange_t {
public:
    DataExchange_t(Dialog_t& dialog, bool save) : dialog_(dialog), save_(save) {}
    bool IsSaving() const noexcept { return save_; }
    Dialog_t& GetDialog() const noexcept { return dialog_; }
    // The control of that id; throws std::logic_error (naming the id) when it is missing.
    Window_t& Control(std::int32_t id) const;
    // Marks the exchange failed (invalid input); UpdateData then returns false.
    void Fail() { failed_ = true; }
    bool HasFailed() const noexcept { return failed_; }

private:
    Dialog_t& dialog_;
    bool save_;
    bool failed_ = false;
};

// Data exchange with the standard controls.
void DDX_Text(DataExchange_t& dx, std::int32_t id, std::string& text);
void DDX_Check(DataExchange_t& dx, std::int32_t id, int& state);  // 0, 1, 2 (indeterminate)
// The index of the checked button of the radio group that starts at id (-1: none).
void DDX_Radio(DataExchange_t& dx, std::int32_t id, int& index);
// Loading selects the first entry that begins with the text (no change when none does);
// saving stores the selected entry's text (or the edit text of an editable combo box).
void DDX_CBString(DataExchange_t& dx, std::int32_t id, std::string& text);
void DDX_CBIndex(DataExchange_t& dx, std::int32_t id, int& index);

// Pixel size of dialog units for the dialog font (MapDialogRect).
Rect_t MapDialogRect(const Rect_t& dialogUnits);
Size_t DialogBaseUnits();

// Creates the widget of a custom control class named in a template (registered window classes).
using WindowFactory_t = std::function<QWidget*(QWidget* parent)>;
// Registers a class name for templates; false when the name is already registered.
bool RegisterWindowClass(const std::string& className, WindowFactory_t factory);
bool IsWindowClassRegistered(const std::string& className);

class Dialog_t : public Window_t {
public:
    // The template is copied; its id names the dialog in errors and lookups.
    Dialog_t(std::uint32_t templateId, DialogTemplate_t dialogTemplate, Window_t* parent = nullptr);
    ~Dialog_t() override;

    std::uint32_t GetTemplateId() const noexcept { return templateId_; }
    const DialogTemplate_t& GetTemplate() const noexcept { return template_; }

    // Runs the dialog modally and returns the value given to EndDialog (-1 when it could not
    // be created). Nested modal loops are fine.
    virtual std::int32_t DoModal();
    // Creates the dialog as a modeless window (as a child when the template says so, for pages
    // and embedded panes); false when it already exists.
    virtual bool CreateModeless(Window_t* parent = nullptr);
    // Ends a modal dialog with result (the window is destroyed when DoModal returns), or hides
    // a modeless one (its owner destroys it, or shows it again).
    void EndDialog(std::int32_t result);
    bool IsModal() const noexcept { return modal_; }
    bool IsResizable() const noexcept;
    // A modal dialog run often and in a hurry: when DoModal returns, its window is hidden and
    // left to the event loop to free (Window_t::DestroyLater).
    void SetFreedLater(bool later) noexcept { freedLater_ = later; }

    // Loads (save false) or stores (save true) the controls' values through DoDataExchange.
    bool UpdateData(bool save = true);

    // The control of that id among the dialog's items (Window_t::GetDlgItem), or null.
    Window_t* Item(std::int32_t id) const { return GetDlgItem(id); }
    // The next or previous control of the radio or tab group of id (GetNextDlgGroupItem),
    // wrapping inside the group; null when id is not a control of the dialog.
    Window_t* GetNextGroupItem(std::int32_t id, bool previous = false) const;
    // Ids of the template's controls, in template order.
    std::vector<std::int32_t> ControlIds() const;

    // The default push button (the template's "default" style, else OK).
    std::int32_t GetDefaultButton() const noexcept { return defaultButton_; }
    void SetDefaultButton(std::int32_t id) noexcept { defaultButton_ = id; }

    // Called by the test tooling: draws the dialog into an image as it shows on screen.
    QImage Grab() const;

protected:
    // Called once the controls exist; true lets the layer put the focus on the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange_t&) {}
    // Enter, the default button, or the OK button: UpdateData(true), then EndDialog(kIdOk).
    virtual void OnOK();
    // Esc, the close box or the Cancel button: EndDialog(kIdCancel).
    virtual void OnCancel();
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnClose() override;
    bool PreTranslateKey(const KeyInput_t& key) override;

    // Builds the widgets of the template into the dialog's widget (done by DoModal and
    // CreateModeless; pages call it for their own panel).
    void BuildControls();

private:
    // Gives a control made from the template its place, id, focus, state and wiring.
    void PlaceControl(const DialogControl_t& control, QWidget* widget);
    bool CreateWindowFor(Window_t* parent, bool modal);

    std::uint32_t templateId_;
    DialogTemplate_t template_;
    Window_t* parent_;
    std::vector<std::unique_ptr<Window_t>> defaultControls_;
    std::int32_t defaultButton_ = kIdOk;
    std::int32_t result_ = -1;
    bool modal_ = false;
    bool ended_ = false;
    bool initialised_ = false;
    bool freedLater_ = false;
    struct Loop_t;
    Loop_t* loop_ = nullptr;
};

// Where dialogs find their templates: installed by the toolkit that owns the resource file.
// Throws when the template is missing.
using TemplateSource_t = std::function<DialogTemplate_t(std::uint32_t templateId)>;
void SetTemplateSource(TemplateSource_t source);
DialogTemplate_t LoadDialogTemplate(std::uint32_t templateId);
bool HasTemplateSource();

} // namespace pal::gui

#endif
