// APP_Pointer.cpp - the pointer tool: selection by click and box, double click, the entry to moves
// and route edits.

#include "app/views/APP_Pointer.h"

namespace app {

Pointer_t::Pointer_t(MapWindow_t& window) : map::AbstTool_t(kCursor), window_(&window) {}

Pointer_t::~Pointer_t() = default;

void Pointer_t::Activate() { map::AbstTool_t::Activate(); }
void Pointer_t::Deactivate() { map::AbstTool_t::Deactivate(); }
void Pointer_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnLButtonDown(flags, point); }
void Pointer_t::OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnLButtonUp(flags, point); }
void Pointer_t::OnLButtonDblClk(std::uint32_t, pal::gui::Point_t) {}
void Pointer_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnRButtonUp(flags, point); }
void Pointer_t::OnMouseEnter(std::uint32_t, pal::gui::Point_t) {}
void Pointer_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnMouseMove(flags, point); }
void Pointer_t::OnMouseLeave() { map::AbstTool_t::OnMouseLeave(); }
int Pointer_t::GetCursor() const { return kCursor; }
void Pointer_t::PreDraw() {}
void Pointer_t::RedrawFeedback(pal::gui::Point_t) {}
void Pointer_t::Reset() { statusText_.clear(); }
bool Pointer_t::CanDropAtCursor(pal::gui::Point_t) { return false; }
void Pointer_t::RouteKeyChanged(const udb::RouteId_t&, const udb::RouteId_t&) {}
void Pointer_t::RoutesCleared() {}
void Pointer_t::RouteErased(const udb::RouteId_t&) {}
void Pointer_t::RouteUpdated(const udb::RouteId_t&, const udb::Route_t&) {}

} // namespace app
