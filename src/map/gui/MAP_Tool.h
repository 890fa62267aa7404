#ifndef MAP_TOOL_H
#define MAP_TOOL_H
// MAP_Tool.h - the tools of a map window: the interface the window hands its mouse input to, the
// common base with the button bookkeeping, the hand tool (drag pans the map) and the zoom tool
// (a click zooms in on the point, a right click zooms out; it interrupts a running render).

#include "pal/gui/PAL_GuiTypes.h"

#include <Qt>

#include <cstdint>

namespace map {

class Window_t;

class Tool_t {
public:
    virtual ~Tool_t() = default;
    virtual bool IsActive() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool OnSetCursor() = 0;
    virtual bool IsLeftDown() const = 0;
    virtual void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void OnLButtonDblClk(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual bool IsRightDown() const = 0;
    virtual void OnRButtonDown(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void ResetRightButton() = 0;
    virtual void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void OnRButtonDblClk(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void OnMouseEnter(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) = 0;
    virtual void OnMouseLeave() = 0;
    virtual bool InterruptsDrawing() const = 0;
    virtual int GetCursor() const = 0;
    virtual void PreDraw() = 0;
    virtual void RedrawFeedback(pal::gui::Point_t point) = 0;
    virtual void OnToolCommand() = 0;
    // Whether the tool has drawn feedback (a box, a rubber band) on the window: a marker that
    // moves meanwhile repaints the whole window.
    virtual bool HasFeedback() const { return false; }
};

// The cursor cursor id names on screen (with the left button held where a tool's cursor changes
// then: the hand grips); an unknown id shows the arrow.
Qt::CursorShape ToolCursorShape(int cursorId, bool leftDown);

// The defaults; the cursor is a cursor id (0 is no cursor and refused).
class AbstTool_t : public Tool_t {
public:
    explicit AbstTool_t(int cursor);

    bool IsActive() const override { return active_; }
    void Activate() override { active_ = true; }
    void Deactivate() override { active_ = false; }
    bool OnSetCursor() override { return false; }
    bool IsLeftDown() const override { return leftDown_; }
    void OnLButtonDown(std::uint32_t, pal::gui::Point_t) override { leftDown_ = true; }
    void OnLButtonUp(std::uint32_t, pal::gui::Point_t) override { leftDown_ = false; }
    void OnLButtonDblClk(std::uint32_t, pal::gui::Point_t) override {}
    bool IsRightDown() const override { return rightDown_; }
    void OnRButtonDown(std::uint32_t, pal::gui::Point_t) override { rightDown_ = true; }
    void ResetRightButton() override { rightDown_ = false; }
    void OnRButtonUp(std::uint32_t, pal::gui::Point_t) override { rightDown_ = false; }
    void OnRButtonDblClk(std::uint32_t, pal::gui::Point_t) override {}
    void OnMouseEnter(std::uint32_t, pal::gui::Point_t) override {}
    void OnMouseMove(std::uint32_t flags, pal::gui::Point_t) override;
    void OnMouseLeave() override { leftDown_ = rightDown_ = false; }
    bool InterruptsDrawing() const override { return false; }
    int GetCursor() const override { return cursor_; }
    void PreDraw() override {}
    void RedrawFeedback(pal::gui::Point_t) override {}
    void OnToolCommand() override {}

private:
    int cursor_;
    bool active_ = false;
    bool leftDown_ = false;
    bool rightDown_ = false;
};

// Drag with the left button pans the map; the picture follows the mouse (quick drawing while
// the button is held, a full render at the release).
class HandTool_t : public AbstTool_t {
public:
    explicit HandTool_t(Window_t& window);
    void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) override;

private:
    Window_t& window_;
    pal::gui::Point_t last_;
};

// A left click centres on the point and zooms in, a right click zooms out.
class Zoomer_t : public AbstTool_t {
public:
    explicit Zoomer_t(Window_t& window);
    void OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    bool InterruptsDrawing() const override { return true; }

private:
    Window_t& window_;
};

} // namespace map

#endif
