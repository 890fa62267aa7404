#ifndef AFX_RESIZABLEWNDBASE_H
#define AFX_RESIZABLEWNDBASE_H
// AFX_ResizableWndBase.h - anchored child windows that follow their parent's size.
//
// Per axis a child keeps its distance to the near edge (left or top), the far edge, both edges
// (it stretches), or its offset from the parent's centre line.

#include "pal/gui/PAL_Window.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace afx {

enum AnchorMode_t : int { kAnchorNear = 0, kAnchorFar = 1, kAnchorBoth = 2, kAnchorCenter = 3 };

class ResizableWndBase_t {
public:
    virtual ~ResizableWndBase_t() = default;

    // The window whose children are anchored; set before any anchor operation.
    void SetParentWindow(pal::gui::Window_t* parent) noexcept { parent_ = parent; }
    pal::gui::Window_t* GetParentWindow() const noexcept { return parent_; }

    // Anchors the parent's item of that id by its current rectangle (the item must exist).
    void AddAnchor(std::int32_t id, int horizontal, int vertical);
    // Anchors a child by its rectangle in the parent's client coordinates.
    void AddAnchorWindow(pal::gui::Window_t& child, int horizontal, int vertical);
    // Anchors the item of that id as if it stood at rect.
    void AddAnchorRect(std::int32_t id, const pal::gui::Rect_t& rect, int horizontal, int vertical);
    // Records the offsets of a child at rect; anchoring a child again replaces its record.
    void RecordAnchor(pal::gui::Window_t& child, const pal::gui::Rect_t& rect, int horizontal, int vertical);
    // Moves every anchored child for a client area of width x height.
    virtual void OnResize(std::int32_t width, std::int32_t height);
    void ClearAnchors();
    std::size_t GetAnchorCount() const noexcept { return anchors_.size(); }

private:
    struct Anchor_t {
        QPointer<QWidget> widget;
        std::optional<std::int32_t> left, right, hcenter, top, bottom, vcenter;
    };

    pal::gui::Window_t* parent_ = nullptr;
    std::vector<Anchor_t> anchors_;
};

} // namespace afx

#endif
