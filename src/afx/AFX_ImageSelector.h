#ifndef AFX_IMAGESELECTOR_H
#define AFX_IMAGESELECTOR_H
// AFX_ImageSelector.h - a combo-box-like field showing one image (a waypoint symbol) that opens
// a grid of images in titled groups, 8 to a line: keyboard navigation across lines and groups,
// hot tracking, scrolling while dragging, tooltips with the images' names, and a watch on the
// mouse that closes the grid when the user clicks elsewhere (the click goes nowhere else).
//
// The grid tells its selector of a choice with kMsgDropDownClosed (AFX_DropDownList.h); the
// selector posts kMsgImageSelectionChanged to its parent when the selected image changed.

#include "afx/AFX_DropDownList.h"
#include "afx/AFX_WindowUtilities.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace afx {

enum : std::uint32_t { kMsgImageSelectionChanged = pal::gui::kMsgApp + 13 };

class ImageSelector_t;

// A place in the grid: group, line (0 is the title line), column; -1 for none.
struct GridItem_t {
    std::int32_t group = -1, line = -1, column = -1;
    bool IsValid() const noexcept { return group >= 0 && line >= 0 && column >= 0; }
    friend bool operator==(const GridItem_t& a, const GridItem_t& b)
    {
        return a.group == b.group && a.line == b.line && a.column == b.column;
    }
    friend bool operator!=(const GridItem_t& a, const GridItem_t& b) { return !(a == b); }
};

class ImageSelectorGroup_t {
public:
    static constexpr std::int32_t kColumns = 8;

    ImageSelectorGroup_t(std::shared_ptr<const pal::gui::ImageList_t> images, std::string title,
                         std::vector<ImageIndex_t> entries, std::int32_t titleHeight);
    // Cell sizes from image 0 of the list.
    void Measure(std::shared_ptr<const pal::gui::ImageList_t> images);

    std::int32_t GetLines() const noexcept;
    std::int32_t GetCellWidth() const noexcept { return cellWidth_; }
    std::int32_t GetCellHeight() const noexcept { return cellHeight_; }
    std::int32_t GetWidth() const noexcept { return kColumns * cellWidth_; }
    std::int32_t GetCount() const noexcept { return static_cast<std::int32_t>(entries_.size()); }
    const std::string& GetTitle() const noexcept { return title_; }
    const std::vector<ImageIndex_t>& GetEntries() const noexcept { return entries_; }
    // The entry at line (from 1) and column, or null when the cell is empty.
    const ImageIndex_t* At(std::int32_t line, std::int32_t column) const;
    // The line and column of entry k.
    static void Place(std::int32_t k, std::int32_t& line, std::int32_t& column);
    // Left, Right, Home, End inside the group (Up and Down at the group's edges are the grid's).
    void MoveInside(std::uint32_t key, std::int32_t& line, std::int32_t& column) const;

    // Draws lines [firstLine, firstLine + lines) from top; records what it painted.
    void Paint(pal::gui::Dc_t& dc, std::int32_t top, std::int32_t firstLine, std::int32_t lines, const GridItem_t& marked,
               std::int32_t groupIndex);
    void MarkNotPainted();
    const pal::gui::Rect_t& GetPaintedRect() const noexcept { return painted_; }
    std::int32_t GetFirstDrawnLine() const noexcept { return firstDrawn_; }
    const std::map<std::int32_t, pal::gui::Rect_t>& GetCellRects() const noexcept { return cells_; }

private:
    std::shared_ptr<const pal::gui::ImageList_t> images_;
    std::string title_;
    std::vector<ImageIndex_t> entries_;
    std::int32_t titleHeight_;
    std::int32_t cellWidth_ = 6, cellHeight_ = 6;
    std::int32_t firstDrawn_ = 0, linesDrawn_ = 0;
    pal::gui::Rect_t painted_;
    std::map<std::int32_t, pal::gui::Rect_t> cells_;  // entry index -> cell
};

class ImageSelectorDropDown_t : public WheelSupportWindow_t {
public:
    static constexpr const char* kClassName = "ImageSelectorDropDown_t";
    static constexpr std::int32_t kDropDownId = 4101;
    static constexpr std::int32_t kMaxVisibleLines = 8;

    ImageSelectorDropDown_t();
    ~ImageSelectorDropDown_t() override;

    bool Create(const pal::gui::Rect_t& selectorScreenRect);
    void SetOwner(ImageSelector_t& owner);
    void AddGroup(std::shared_ptr<const pal::gui::ImageList_t> images, const std::string& title, const std::vector<ImageIndex_t>& entries);
    void MeasureGroups(std::shared_ptr<const pal::gui::ImageList_t> images);
    void Show(std::int32_t selectedIndex);
    void Hide();
    std::optional<ImageIndex_t> GetChosen() const;
    bool CommitHot();
    // Home, End, Left, Up, Right, Down (others: glo::Assert_t); the new chosen entry.
    std::optional<ImageIndex_t> MoveChosen(std::uint32_t key);
    void ScrollIntoView(const GridItem_t& item, bool animate);
    GridItem_t HitTest(pal::gui::Point_t client) const;
    // The tooltip of a point: its tool id and the entry's name (empty without one).
    bool GetToolTip(pal::gui::Point_t client, std::int32_t& toolId, std::string& text) const;

    void SetOwnerHasSelection(bool valid) noexcept { ownerValid_ = valid; }
    const GridItem_t& GetChosenItem() const noexcept { return chosen_; }
    void SetChosenItem(const GridItem_t& item) noexcept { chosen_ = item; }
    const GridItem_t& GetHotItem() const noexcept { return hot_; }
    bool HasMouseMoved() const noexcept { return mouseMoved_; }
    std::int32_t GetTotalLines() const noexcept { return totalLines_; }
    std::int32_t GetFirstLine() const noexcept { return first_; }
    std::int32_t GetVisibleLines() const noexcept { return visible_; }
    const std::vector<ImageSelectorGroup_t>& GetGroups() const noexcept { return groups_; }
    // The client point of an item's cell centre (for tests and tooltips), when it is painted.
    std::optional<pal::gui::Point_t> CellCentre(const GridItem_t& item) const;

    std::int32_t GetLineHeight() const override { return 1; }
    std::int32_t GetPageHeight() const override { return visible_; }
    bool ScrollBy(std::int32_t dx, std::int32_t dy, pal::gui::Point_t point) override;
    void Scroll(pal::gui::ScrollCode_t code, std::int32_t position);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;
    void OnTimer(std::uint32_t id) override;
    void OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position) override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void OnActivateApp(bool active) override;
    void OnShowWindow(bool show) override;

private:
    friend class ImageGridWatch_t;
    void UpdateScrollBar();
    void SetFirst(std::int32_t line, bool animate);
    void MarkImage(std::int32_t index);
    void Choose(const GridItem_t& item);
    std::int32_t LinesBefore(std::int32_t group) const;
    GridItem_t MoveUp(GridItem_t at) const;
    GridItem_t MoveDown(GridItem_t at) const;
    // From the watch: the mouse while the grid is shown, in screen coordinates.
    void OnDragMove(pal::gui::Point_t screen, bool leftDown);
    void OnClickOutside();
    void OnButtonUpAt(pal::gui::Point_t screen);

    ImageSelector_t* owner_ = nullptr;
    std::vector<ImageSelectorGroup_t> groups_;
    bool ownerValid_ = true;
    std::int32_t totalLines_ = 0, first_ = 0, visible_ = 0;
    std::int32_t widest_ = 0, tallest_ = 0, titleHeight_ = 16, largestCount_ = 0;
    GridItem_t chosen_, hot_;
    bool mouseMoved_ = false;
    std::uint32_t timer_ = 0;
    pal::gui::Point_t lastDrag_;
    std::unique_ptr<QObject> watch_;
};

class ImageSelector_t : public ImageViewer_t {
public:
    ImageSelector_t();
    ~ImageSelector_t() override;

    // Binds the dialog's control, sets the images and builds the grid's groups.
    virtual void Setup(pal::gui::Window_t& dialog, std::int32_t id, std::shared_ptr<const pal::gui::ImageList_t> images,
                       const std::vector<std::pair<std::string, std::vector<ImageIndex_t>>>& groups);

    void SetImageList(std::shared_ptr<const pal::gui::ImageList_t> images) override;
    pal::gui::Rect_t GetImageRect() const override;
    void SetSelection(const ImageIndex_t& selection) override;
    void Paint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& imageRect) override;
    void SizeToImage() override;

    // True when the key was handled.
    bool OnKey(std::uint32_t key);
    void NotifyIfChanged();
    ImageSelectorDropDown_t& GetDropDown() noexcept { return dropDown_; }
    bool IsPressed() const noexcept { return pressed_; }
    bool IsFocused() const noexcept { return focused_; }
    void Release();

protected:
    bool OnKeyDown(const pal::gui::KeyInput_t& key) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    bool OnMouseWheel(const pal::gui::WheelInput_t& wheel) override;
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;

private:
    void SelectChosen();

    ImageSelectorDropDown_t dropDown_;
    std::shared_ptr<const pal::gui::ImageList_t> images_;
    bool initialised_ = false;
    ImageIndex_t saved_;
    bool focused_ = false;
    bool pressed_ = false;
};

} // namespace afx

#endif
