#ifndef AFX_DROPDOWNEDITCTRL_H
#define AFX_DROPDOWNEDITCTRL_H
// AFX_DropDownEditCtrl.h - an edit that suggests matches while the user types: 250 ms after the
// last change the derived class fills the list for the text, and the list shows under the edit.
// Arrow keys, Page Up and Page Down move in the list while the caret stays in the edit; Enter,
// Tab or a click takes a suggestion, Esc restores the value the field had when it took the focus.

#include "afx/AFX_DropDownList.h"
#include "afx/AFX_EditCtrl.h"

#include <cstdint>
#include <string>

namespace afx {

class DropDownEditCtrlListener_t {
public:
    virtual ~DropDownEditCtrlListener_t() = default;
    // The control's value may have changed.
    virtual void OnDropDownChange(std::int32_t editId) = 0;
};

class DropDownEditCtrl_t : public EditCtrl_t {
public:
    using Item_t = DropDownList_t::Item_t;
    static constexpr std::uint32_t kSuggestTimer = 1;
    static constexpr std::uint32_t kSuggestDelay = 250;  // ms after the last change

    // freeText: a typed text that matches no suggestion is taken as the value (value -1).
    explicit DropDownEditCtrl_t(bool freeText);
    ~DropDownEditCtrl_t() override;

    void Attach(pal::gui::Window_t& dialog, std::int32_t id);
    void Attach(pal::gui::Window_t& dialog, std::int32_t id, DropDownEditCtrlListener_t* listener);
    bool IsAttached() const noexcept { return attached_; }

    // Fills the list for the edit's text and shows it; with an empty text clears the value.
    void UpdateSuggestions();
    // True when the key was consumed.
    bool HandleKey(std::uint32_t key);

    const Item_t& GetCurrentValue() const noexcept { return value_; }
    void SetCurrentValue(const Item_t& value);
    DropDownList_t& GetList() noexcept { return list_; }
    bool IsSuggestionPending() const noexcept { return timer_ != 0; }

protected:
    // Replaces the list's items with the suggestions for the text.
    virtual void FillList(const std::string& text) = 0;
    virtual void OnListCleared() {}

    void OnChange() override;
    void OnEditKillFocus() override;
    bool OnReflectCommand(std::uint32_t code) override;
    void OnTimer(std::uint32_t id) override;
    void OnClose() override;
    bool OnKeyDown(const pal::gui::KeyInput_t& key) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    bool OnMouseWheel(const pal::gui::WheelInput_t& wheel) override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;

private:
    void KillSuggestTimer();
    // Runs the search a pending timer was waiting for.
    void FlushPendingSuggestions();
    // The list's current item, or the free text, becomes the value.
    void TakeListValue();
    void ShowValueText();
    void Notify();

    bool attached_ = false;
    bool freeText_;
    Item_t saved_;
    Item_t value_;
    std::uint32_t timer_ = 0;
    DropDownEditCtrlListener_t* listener_ = nullptr;
    std::int32_t editId_ = 0;
    std::uint32_t preTranslated_ = 0;
    DropDownList_t list_;
};

} // namespace afx

#endif
