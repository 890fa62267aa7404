#ifndef AFX_PROPERTYSHEET_H
#define AFX_PROPERTYSHEET_H
// AFX_PropertySheet.h - property pages of the toolkit, pages that anchor their controls and ask
// their sheet to fit them, a sheet embedded in another window that keeps its margins when the
// host resizes, and the modal sheet whose standard buttons can be reduced and re-centred.

#include "afx/AFX_ResizableWndBase.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <cstdint>
#include <optional>
#include <string>

namespace afx {

// A page asks the window to notify (or its sheet) to fit it.
constexpr std::uint32_t kMsgFitPage = 0x800B;

class PropertyPage_t : public pal::gui::PropertyPage_t {
public:
    explicit PropertyPage_t(std::uint32_t templateId);
    std::uint32_t GetTemplateId() const noexcept { return templateId_; }

private:
    std::uint32_t templateId_;
};

class ResizablePropertyPage_t : public PropertyPage_t, public ResizableWndBase_t {
public:
    explicit ResizablePropertyPage_t(std::uint32_t templateId, pal::gui::Window_t* notify = nullptr);

    // Unless it did so since its last deactivation, posts kMsgFitPage to the window to notify
    // or to its sheet (a failed post throws win::Error_t).
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool IsNotified() const noexcept { return notified_; }

protected:
    bool OnInitDialog() override;

private:
    pal::gui::Window_t* notify_;
    bool notified_ = false;
};

class ModelessPropertySheet_t : public pal::gui::PropertySheet_t {
public:
    // Vertical modes of Create: 0 keeps the top margin (and the height), 1 the bottom margin,
    // 2 both (the sheet stretches).
    ModelessPropertySheet_t(std::string title, std::int32_t startPage, pal::gui::Window_t* parent = nullptr);

    // Hides the host's placeholder control and creates the sheet over its rectangle.
    virtual bool CreateOver(pal::gui::Window_t* host, std::uint32_t style, std::uint32_t exStyle, std::int32_t placeholderId, int verticalMode);
    virtual bool Create(pal::gui::Window_t* host, std::uint32_t style, std::uint32_t exStyle, const pal::gui::Rect_t& rect, int verticalMode);
    virtual void OkActivePage();
    virtual void CancelAllPages();
    // When created: lays the sheet out in its host and fits the active page, or every page.
    virtual void ResizeActive();
    virtual void ResizeAll();

    bool IsCreated() const noexcept { return created_; }
    pal::gui::Rect_t GetSheetRect() const noexcept { return rect_; }

protected:
    bool OnInitDialog() override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;

private:
    void Layout();
    void FitPage(std::int32_t index);

    std::optional<std::int32_t> topMargin_, bottomMargin_;
    std::int32_t horizontalMargin_ = 0;
    std::optional<std::int32_t> placeholder_;
    pal::gui::Rect_t rect_;
    bool created_ = false;
    pal::gui::Window_t* host_ = nullptr;
};

class PropertySheet_t : public pal::gui::PropertySheet_t {
public:
    explicit PropertySheet_t(std::string title, pal::gui::Window_t* parent = nullptr) : pal::gui::PropertySheet_t(std::move(title), parent, 0) {}

    // Keeps the buttons of the mask (1 OK, 2 Cancel, 4 Apply, 8 Help) centred in a row, hides
    // the others; 15 leaves everything as it is, 0 fails an assertion.
    void ArrangeButtons(std::uint32_t mask);

protected:
    bool OnInitDialog() override;
};

} // namespace afx

#endif
