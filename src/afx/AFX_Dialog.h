#ifndef AFX_DIALOG_H
#define AFX_DIALOG_H
// AFX_Dialog.h - the dialog bases of the toolkit: resizable dialogs with anchored controls and
// an optional minimum size, dialogs that keep their window rectangle in the registry, modeless
// dialogs that also keep their visibility, the generic question dialog, the checked radio
// button of a group, and the size grip.
//
// Registry values under the dialog's key: "Position", REG_BINARY of 16 bytes, the window
// rectangle in screen coordinates as four signed 32-bit little-endian numbers left, top, right,
// bottom; "Visible" (modeless dialogs), REG_BINARY of 4 bytes, default 0.

#include "afx/AFX_ResizableWndBase.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"
#include "pal/gui/PAL_Menu.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace afx {

class NoRegDialog_t : public pal::gui::Dialog_t, public ResizableWndBase_t {
public:
    NoRegDialog_t(std::uint32_t templateId, pal::gui::Window_t* parent = nullptr);

    // Each run starts from nothing: no minimum size, no anchors.
    std::int32_t DoModal() override;
    bool IsResizable() const noexcept;
    bool IsPositioned() const noexcept { return positioned_; }
    // Takes the dialog's current window size as its minimum size.
    void RememberMinimumSize();
    const std::optional<pal::gui::Size_t>& GetMinimumSize() const noexcept { return minimumSize_; }

protected:
    bool OnInitDialog() override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void OnGetMinMaxInfo(pal::gui::MinMaxInfo_t& info) override;
    void SetPositioned(bool positioned) noexcept { positioned_ = positioned; }

private:
    bool positioned_ = false;
    std::optional<pal::gui::Size_t> minimumSize_;
};

class Dialog_t : public NoRegDialog_t {
public:
    // Keeps its values under parentKey\name (created when missing).
    Dialog_t(std::uint32_t templateId, const win::RegKey_t& parentKey, const std::string& name, pal::gui::Window_t* parent = nullptr);
    // Keeps its values under the program's settings key.
    explicit Dialog_t(std::uint32_t templateId, pal::gui::Window_t* parent = nullptr);

    // Called by the concrete dialog at the end of its initialisation: moves the dialog to the
    // stored rectangle when it touches the desktop, otherwise stores the current one.
    virtual void RestorePosition();
    // Called when the dialog closes: writes the window rectangle when positioned.
    virtual void SavePosition();

    const win::RegKey_t& GetKey() const noexcept { return key_; }
    // The stored rectangle: nothing when absent or not 16 bytes of REG_BINARY.
    std::optional<pal::gui::Rect_t> ReadPosition() const;
    void WritePosition(const pal::gui::Rect_t& rect) const;

private:
    win::RegKey_t key_;
};

class ModelessDialog_t : public Dialog_t {
public:
    ModelessDialog_t(std::uint32_t templateId, const win::RegKey_t& parentKey, const std::string& name);

    void RestorePosition() override;
    void SavePosition() override;
    // The accelerators every modeless dialog offers its keys to first, on behalf of the main window.
    static void SetAccelerators(std::shared_ptr<const pal::gui::AcceleratorTable_t> table);

protected:
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    // Hides the dialog, writes "Visible" = 0, saves the position, then the dialog's Cancel.
    void OnCancel() override;
    void OnActivateApp(bool active) override;

private:
    void WriteVisible(std::int32_t visible) const;
};

// A question with four answers (template 4140): yes (6), no (7), 4115 and 4116; each ends the
// dialog with its own id.
class GenericQueryDialog_t : public pal::gui::Dialog_t {
public:
    GenericQueryDialog_t(std::string question, std::string caption, pal::gui::Window_t* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    std::string question_;
    std::string caption_;
};

// The id of the checked button of the radio group that starts at firstId; a group without a
// checked button fails an assertion.
std::int32_t GetCheckedRadioButton(const pal::gui::Dialog_t& dialog, std::int32_t firstId);

// The size grip of a resizable dialog: a bar along the client bottom with the grip at its right.
class SizeGrip_t : public pal::gui::Window_t {
public:
    void Create(pal::gui::Window_t& dialog);
    void Reposition();
};

} // namespace afx

#endif
