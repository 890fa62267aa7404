#ifndef APP_SHELLDIALOGS_H
#define APP_SHELLDIALOGS_H
// APP_ShellDialogs.h - the shell's dialogs built from templates of the language file: the
// one-text question (template 750, the unit's new name) and the go-to-position dialog
// (template 8706), which shows and reads the position in the grid and datum of the position
// settings.

#include "afx/AFX_EditCtrl.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"
#include "pal/gui/PAL_Dialog.h"

#include <functional>
#include <optional>
#include <string>

namespace app {

// A message box of the shell with its buttons and icon (pal::gui::kMb...); a handler installed
// for the boxes (tests, scripted runs) answers, else runs whose messages are kept quiet write
// the text to standard error and answer Cancel (No for Yes/No, OK for a box with OK alone).
std::int32_t ShellMessageBox(const std::string& text, std::uint32_t flags, pal::gui::WindowId_t owner = pal::gui::kNoWindow);
// How a dialog refuses what the user entered: a warning box; the dialog stays open.
void ShellDialogRefuse(pal::gui::Window_t& dialog, const std::string& text);

// Asks for one text that must not be empty. Text_t is built from and turned into the edit's
// bytes (std::string for the program's texts).
template <class Text_t>
class GenericInputDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kTemplate = 750, kEdit = 1588, kPrompt = 1591 };
    static constexpr std::uint32_t kDefaultEmptyMessage = 456;

    // emptyMessage: shown when the user leaves the edit empty (string 456 when it is empty).
    GenericInputDialog_t(Text_t prompt, Text_t title, Text_t emptyMessage, bool fixedFormat, int precision,
                         pal::gui::Window_t* parent = nullptr)
        : pal::gui::Dialog_t(kTemplate, Template(), parent), prompt_(std::move(prompt)), title_(std::move(title)),
          emptyMessage_(std::move(emptyMessage)), edit_(fixedFormat, precision)
    {
        if (emptyMessage_.empty()) emptyMessage_ = Text_t(glo::LoadString(kDefaultEmptyMessage));
    }

    // The initial text, when set before the dialog opens.
    void SetValue(const Text_t& value) { value_ = value; }
    bool HasValue() const noexcept { return value_.IsSet(); }
    // The text entered (asserts that one is held: after OK).
    const Text_t& GetValue() const
    {
        glo::Assert(value_.IsSet(), __FILE__, __LINE__);
        return value_.Get();
    }
    const Text_t& GetEmptyMessage() const noexcept { return emptyMessage_; }

protected:
    bool OnInitDialog() override
    {
        const bool result = pal::gui::Dialog_t::OnInitDialog();
        afx::InitControlMember(*this, kEdit, edit_);
        if (pal::gui::Window_t* prompt = Item(kPrompt)) prompt->SetText(std::string(prompt_));
        SetText(std::string(title_));
        if (value_.IsSet()) edit_.SetTextSilently(std::string(value_.Get()));
        return result;
    }
    void DoDataExchange(pal::gui::DataExchange_t& dx) override
    {
        if (!dx.IsSaving()) {
            if (value_.IsSet()) edit_.SetTextSilently(std::string(value_.Get()));
            return;
        }
        const std::string text = edit_.GetText();
        if (text.empty()) {
            ShellDialogRefuse(*this, std::string(emptyMessage_));
            edit_.SetFocus();
            dx.Fail();
            return;
        }
        value_ = Text_t(text);
    }

private:
    static pal::DialogTemplate_t Template()
    {
        afx::InstallToolkit();
        return afx::LoadDialogTemplate(kTemplate);
    }

    Text_t prompt_, title_;
    glo::Optional_t<Text_t> value_;
    Text_t emptyMessage_;
    afx::EditCtrl_t edit_;
};

// The unit's new name (the one-text question with strings 454, 455 and 471); nothing after
// Cancel.
std::optional<std::string> AskUnitName(const std::string& present);

// Go to a position: the edit shows the position in the current grid and datum; OK reads it
// back the same way (plain decimal degrees are understood too). Text the grid cannot read
// keeps the dialog open with the grid's message.
class GoToDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kTemplate = 8706, kEdit = 8744, kGridName = 8745 };
    explicit GoToDialog_t(const geo::Position_t& position, pal::gui::Window_t* parent = nullptr);
    const geo::Position_t& GetPosition() const noexcept { return position_; }

    // The text of a position in the current grid and datum (decimal degrees where the grid
    // cannot express it).
    static std::string FormatPosition(const geo::Position_t& position);
    // The position of a text in the current grid and datum, else of plain decimal degrees;
    // glo::InvalidInput_t with the message to show when it is neither.
    static geo::Position_t ParsePosition(const std::string& text);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;

private:
    geo::Position_t position_;
};

} // namespace app

#endif
