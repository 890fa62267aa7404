// APP_Ruler.cpp - the ruler tool: the clicked path, its length, area and bearing.

#include "app/views/APP_Ruler.h"

namespace app {

Ruler_t::Ruler_t(MapWindow_t& window) : map::AbstTool_t(kCursor), window_(&window) {}

Ruler_t::~Ruler_t() = default;

void Ruler_t::Activate() { map::AbstTool_t::Activate(); }
void Ruler_t::Deactivate() { map::AbstTool_t::Deactivate(); }
void Ruler_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnLButtonDown(flags, point); }
void Ruler_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnRButtonUp(flags, point); }
void Ruler_t::OnMouseEnter(std::uint32_t, pal::gui::Point_t) {}
void Ruler_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) { map::AbstTool_t::OnMouseMove(flags, point); }
void Ruler_t::OnMouseLeave() { map::AbstTool_t::OnMouseLeave(); }
void Ruler_t::PreDraw() {}
void Ruler_t::RedrawFeedback(pal::gui::Point_t) {}
void Ruler_t::Reset() { statusText_.clear(); }

} // namespace app
