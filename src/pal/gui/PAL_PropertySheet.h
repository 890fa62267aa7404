#ifndef PAL_PROPERTYSHEET_H
#define PAL_PROPERTYSHEET_H
// PAL_PropertySheet.h - property pages (child dialogs built from their templates) and property
// sheets as tabbed dialogs: modal with the standard buttons OK (1), Cancel (2), Apply (12321)
// and Help (9), or embedded as a child of another window without buttons.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pal::gui {

class PropertySheet_t;

class PropertyPage_t : public Dialog_t {
public:
    PropertyPage_t(std::uint32_t templateId, DialogTemplate_t dialogTemplate);

    PropertySheet_t* GetSheet() const noexcept { return sheet_; }
    // Marks the page changed (the sheet's Apply button follows the pages).
    void SetModified(bool modified = true);
    bool IsModified() const noexcept { return modified_; }
    // The page's title on its tab (the template's caption).
    std::string GetTitle() const { return GetTemplate().caption; }

    // The sheet calls these: activation, deactivation (false keeps the page), Apply and OK
    // (the default: UpdateData(true) and OnOK), Cancel.
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual bool OnApply();
    void OnOK() override {}
    void OnCancel() override {}
    // The sheet's entry points for the handlers above (they are protected in dialogs).
    void Apply() { OnApply(); }
    void CancelPage() { OnCancel(); }
    void OkPage() { OnOK(); }

protected:
    bool PreTranslateKey(const KeyInput_t&) override { return false; }

private:
    friend class PropertySheet_t;
    PropertySheet_t* sheet_ = nullptr;
    bool modified_ = false;
};

class PropertySheet_t : public Window_t {
public:
    PropertySheet_t(std::string title, Window_t* parent = nullptr, std::int32_t startPage = 0);
    ~PropertySheet_t() override;

    // Pages stay the caller's; add them before the sheet is created.
    void AddPage(PropertyPage_t& page);
    std::int32_t GetPageCount() const noexcept { return static_cast<std::int32_t>(pages_.size()); }
    PropertyPage_t* GetPage(std::int32_t index) const;
    std::int32_t GetActiveIndex() const noexcept { return active_; }
    PropertyPage_t* GetActivePage() const { return GetPage(active_); }
    // Deactivates the current page (which may refuse) and activates the page of index.
    bool SetActivePage(std::int32_t index);
    std::int32_t GetStartPage() const noexcept { return startPage_; }
    void SetStartPage(std::int32_t index) noexcept { startPage_ = index; }

    // A modal sheet with its buttons; returns kIdOk or kIdCancel.
    std::int32_t DoModal();
    // An embedded sheet: a child of host at rect (host client coordinates), no buttons.
    bool Create(Window_t& host, const Rect_t& rect, std::uint32_t style = kWsChild | kWsVisible);
    void EndDialog(std::int32_t result);
    bool IsModal() const noexcept { return modal_; }

    TabControl_t* GetTabControl() noexcept { return tab_.get(); }
    // The area of the pages in the sheet's client coordinates.
    Rect_t GetPageArea() const;
    // Moves and sizes the tab control to the sheet (embedded sheets) and the active page to the page area.
    void LayoutTabs(const Rect_t& tabRect);

    // Apply: every page's OnApply; clears the modified marks.
    bool ApplyAll();
    void PageModified();

protected:
    // Called once the pages and buttons exist; the default activates the start page.
    virtual bool OnInitDialog();
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void OnClose() override;
    bool PreTranslateKey(const KeyInput_t& key) override;

private:
    void LayoutButtons();

    std::string title_;
    Window_t* parent_;
    std::int32_t startPage_;
    std::vector<PropertyPage_t*> pages_;
    std::int32_t active_ = -1;
    std::unique_ptr<TabControl_t> tab_;
    std::vector<std::unique_ptr<Button_t>> buttons_;
    bool modal_ = false;
    bool ended_ = false;
    std::int32_t result_ = kIdCancel;
    struct Loop_t;
    Loop_t* loop_ = nullptr;
};

} // namespace pal::gui

#endif
