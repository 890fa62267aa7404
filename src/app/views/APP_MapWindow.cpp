// APP_MapWindow.cpp - the main map window: construction, the five tools and "CurrentTool", the
// marker sizes, the listeners and the routing of mouse and key input.

#include "APP_MapWindow.h"

#include "APP_Pointer.h"
#include "APP_Ruler.h"
#include "APP_Selection.h"
#include "APP_Vessel.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "glo/GLO_Exception.h"
#include "map/gui/MAP_DirectionArrow.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/PAL_ResourceTemplates.h"
#include "udb/gui/UDB_WaypointImages.h"
#include "win/WIN_Exception.h"
#include "win/WIN_Resource.h"

namespace app {

namespace {

constexpr std::uint32_t kMapWindowResourceMissing = 1814;  // the resource name is not found
// Run by OnKeyDown when Enter is pressed while exactly one object is selected.
constexpr std::uint32_t kMapWindowCmdProperties = 9200;

pal::gui::AcceleratorTable_t MapWindowLoadAccelerators()
{
    const auto& module = win::GetResourceModule();
    const auto bytes = module.GetFile().Find(pal::ResourceKind_t::kAccelerators, MapWindow_t::kAccelerators);
    // The constructor calls this, so a missing table stops the window from being built instead of
    // leaving it without its keys.
    if (!bytes) throw win::Error_t("MapWindow", __LINE__, kMapWindowResourceMissing);
    return pal::gui::AcceleratorTable_t(pal::DecodeAccelerators(*bytes, module.GetPath(), "accelerators 755"));
}

} // namespace

// ----- the waypoint tool

WaypointTool_t::WaypointTool_t(MapWindow_t& window) : map::AbstTool_t(kCursor), window_(window) {}

void WaypointTool_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point)
{
    // Clicks are ignored while another tool is active and outside the map's area, before the base
    // class notes the button as pressed.
    if (!IsActive() || !window_.GetMapRegion().Contains(point)) return;
    map::AbstTool_t::OnLButtonDown(flags, point);
    try {
        // Only the out-of-range exception is taken as "no waypoint here"; other exceptions from
        // the dialog pass on to the caller.
        window_.RunNewWaypointDialogAt(point);
    } catch (const glo::OutOfRange_t&) {
        // a point without a map position: no waypoint
    }
}

// ----- the window

MapWindow_t::MapWindow_t() : map::Window_t(false)
{
    // The window owns the tools through its members, while AddTool gets plain pointers. The
    // destructor therefore takes the current tool away before it deletes them.
    zoomTool_ = std::make_unique<map::Zoomer_t>(*this);
    AddTool(zoomTool_.get());
    handTool_ = std::make_unique<map::HandTool_t>(*this);
    AddTool(handTool_.get());
    pointerTool_ = std::make_unique<Pointer_t>(*this);
    AddTool(pointerTool_.get());
    waypointTool_ = std::make_unique<WaypointTool_t>(*this);
    AddTool(waypointTool_.get());
    rulerTool_ = std::make_unique<Ruler_t>(*this);
    AddTool(rulerTool_.get());

    // The pointer is the tool when nothing has been stored yet. A stored number outside 1 to 5
    // gives the zoom tool instead.
    map::Tool_t* current = pointerTool_.get();
    const auto& stored = Registry_t::Instance().currentTool;
    if (stored.IsSet()) {
        // The numbers must agree with ToolNumber_t, because the destructor stores that
        // enumeration's value and the next window reads it here.
        switch (stored.Get()) {
        case 1: current = zoomTool_.get(); break;
        case 2: current = handTool_.get(); break;
        case 3: current = pointerTool_.get(); break;
        case 4: current = waypointTool_.get(); break;
        case 5: current = rulerTool_.get(); break;
        default: current = zoomTool_.get(); break;
        }
    }
    SetTool(current);

    accelerators_ = MapWindowLoadAccelerators();
    ApplyOrientation(static_cast<int>(Registry_t::Instance().orientation.Get()));
}

MapWindow_t::~MapWindow_t()
{
    try {
        Unregister();
        // Must be read before the tool is taken away, since afterwards there is no current tool
        // and the number would be kNone. kNone is not stored, so the earlier setting remains.
        const ToolNumber_t number = GetCurrentToolNumber();
        if (number != ToolNumber_t::kNone) Registry_t::Instance().currentTool.Set(static_cast<std::int32_t>(number));
        SetTool(nullptr);
    } catch (...) {
        // leaving the registrations or storing the tool must not keep the window alive
    }
    try {
        // Repeated because an exception while storing the number skips the call above, and no tool
        // may be current when it is deleted.
        SetTool(nullptr);
    } catch (...) {
    }
    // The tools hold a reference to this window, so they go here, while its members and its base
    // class still exist.
    rulerTool_.reset();
    waypointTool_.reset();
    pointerTool_.reset();
    handTool_.reset();
    zoomTool_.reset();
    pvtVessel_.reset();
    vessel_.reset();
    directionArrow_.reset();
}

void MapWindow_t::Create(pal::gui::Window_t* parent, std::int32_t childId)
{
    // Without a parent there is no client area to fill, so a fixed 640 by 480 rectangle is used.
    const pal::gui::Rect_t rect = parent ? parent->GetClientRect() : pal::gui::Rect_t{0, 0, 640, 480};
    if (!CreateMapWindow(parent, rect)) throw win::Error_t("MapWindow", __LINE__);
    SetControlId(childId);
    directionArrow_ = std::make_unique<map::DirectionArrow_t>(*this, 0.0, 0xFFFFFF, 0, 30, 30, 45, 35);
    // OnCreate registers too; whichever call comes second finds the flag set and returns.
    Register();
}

void MapWindow_t::OnCreate()
{
    map::Window_t::OnCreate();
    Register();
}

// The counterpart of Unregister. The flag keeps the window from being added twice to the same
// listener list.
void MapWindow_t::Register()
{
    if (registered_) return;
    registered_ = true;
    if (colorMonitor_) {
        colorMonitor_->AddListener(this);
        // A listener hears of changes only, so the scheme in force now has to be applied by hand.
        OnColorSchemeChanged(colorMonitor_->GetCurrentScheme());
    }
    if (Document_t::Exists()) {
        // The pointer is kept so that Unregister can tell whether the document still has the
        // database that was observed.
        observedDatabase_ = &Document_t::GetDatabase();
        observedDatabase_->AddObserver(this);
    }
    udb::GetWaypointImages().GetListeners().AddListener(this);
}

void MapWindow_t::SetColorMonitor(ColorSchemeMonitor_t* monitor)
{
    if (colorMonitor_ == monitor) return;
    // Before registration the monitor is only stored, and Register adds the listener later. Once
    // registered, the old monitor must be left before the new one is joined, or both would report
    // to this window.
    if (colorMonitor_ && registered_) colorMonitor_->RemoveListener(this);
    colorMonitor_ = monitor;
    if (colorMonitor_ && registered_) {
        colorMonitor_->AddListener(this);
        OnColorSchemeChanged(colorMonitor_->GetCurrentScheme());
    }
}

void MapWindow_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update)
{
    map::Window_t::OnPaint(dc, update);
    if (afterPaint) afterPaint();
}

void MapWindow_t::Unregister() noexcept
{
    // Stands before the test of the flag because Register does not add this listener; it has to be
    // removed even when the window was never registered.
    if (vesselUpdater_) {
        try {
            vesselUpdater_->RemoveListener(this);
        } catch (...) {
        }
        vesselUpdater_ = nullptr;
    }
    // Makes a second call harmless. Each removal below has its own handler, so a failure in one
    // does not keep the next from running.
    if (!registered_) return;
    registered_ = false;
    try {
        udb::GetWaypointImages().GetListeners().RemoveListener(this);
    } catch (...) {
    }
    try {
        // The document may be gone or have another database by now. The addresses are compared
        // first, and the stored pointer is used only when it is still the current database.
        if (observedDatabase_ && Document_t::Exists() && observedDatabase_ == &Document_t::GetDatabase())
            observedDatabase_->RemoveObserver(this);
    } catch (...) {
    }
    observedDatabase_ = nullptr;
    if (colorMonitor_) colorMonitor_->RemoveListener(this);
    colorMonitor_ = nullptr;
}

pal::gui::Region_t MapWindow_t::GetMapRegion() const
{
    // Without a window the region is empty, so the tools and the right click treat every point as
    // outside the map.
    return pal::gui::Region_t(HasWindow() ? GetClientRect() : pal::gui::Rect_t{});
}

MapWindow_t::ToolNumber_t MapWindow_t::GetCurrentToolNumber() const noexcept
{
    const map::Tool_t* tool = GetTool();
    if (!tool) return ToolNumber_t::kNone;
    if (tool == zoomTool_.get()) return ToolNumber_t::kZoom;
    if (tool == handTool_.get()) return ToolNumber_t::kHand;
    if (tool == pointerTool_.get()) return ToolNumber_t::kPointer;
    if (tool == waypointTool_.get()) return ToolNumber_t::kWaypoint;
    if (tool == rulerTool_.get()) return ToolNumber_t::kRuler;
    return ToolNumber_t::kNone;
}

void MapWindow_t::ApplyVesselSize()
{
    const auto size = static_cast<std::int32_t>(Registry_t::Instance().vesselSize.Get());
    // The size selects one of four rows, 0 to 3. The two markers take different lengths and widths
    // from the same row, and each may not exist yet.
    glo::Assert(size >= 0 && size <= 3, "MapWindow", __LINE__);
    const VesselSizes_t row = VesselSizeFor(size);
    if (vessel_) {
        vessel_->length = row.mainLength;
        vessel_->width = row.mainWidth;
    }
    if (pvtVessel_) {
        pvtVessel_->length = row.pvtLength;
        pvtVessel_->width = row.pvtWidth;
    }
    if (HasWindow()) Invalidate(true);
}

// ----- tool commands

void MapWindow_t::OnZoomTool() { SetTool(zoomTool_.get()); }
void MapWindow_t::OnHandTool() { SetTool(handTool_.get()); }
void MapWindow_t::OnPointerTool() { SetTool(pointerTool_.get()); }
void MapWindow_t::OnWaypointTool() { SetTool(waypointTool_.get()); }
void MapWindow_t::OnRulerTool() { SetTool(rulerTool_.get()); }

void MapWindow_t::OnResetTool()
{
    // There may be no current tool, for instance after it was taken away, and the command then
    // does nothing.
    if (map::Tool_t* tool = GetTool()) tool->OnToolCommand();
}

// The mark follows from the current tool and is not stored, so it stays right however the tool was
// changed. The other four work the same way.
void MapWindow_t::OnUpdateZoomTool(CmdUi_t& ui) { ui.checked = GetTool() == zoomTool_.get(); }
void MapWindow_t::OnUpdateHandTool(CmdUi_t& ui) { ui.checked = GetTool() == handTool_.get(); }
void MapWindow_t::OnUpdatePointerTool(CmdUi_t& ui) { ui.checked = GetTool() == pointerTool_.get(); }
void MapWindow_t::OnUpdateWaypointTool(CmdUi_t& ui) { ui.checked = GetTool() == waypointTool_.get(); }
void MapWindow_t::OnUpdateRulerTool(CmdUi_t& ui) { ui.checked = GetTool() == rulerTool_.get(); }

// ----- listeners

void MapWindow_t::OnColorSchemeChanged(Scheme_t scheme)
{
    // Night gives 1, and any other scheme is treated as day with 0.
    ApplyColorScheme(scheme == Scheme_t::Night ? 1 : 0);
}

void MapWindow_t::ImageListChanged()
{
    ErasePopupsNow();
    Redraw();
}

void MapWindow_t::TransactionComplete(const std::uint32_t& changeFlags)
{
    // One of the three lowest bits is enough: flags of 0x06 mark the overlay, 0x08 alone does not.
    // Only the two flags are set here; nothing is drawn while the transaction reports.
    if (changeFlags & (0x01u | 0x02u | 0x04u)) {
        overlayDirty_ = true;
        popupReset_ = true;
    }
}

// ----- input

bool MapWindow_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    // The window's own key table goes first, so a key listed there never reaches the base class.
    if (const auto command = accelerators_.Translate(key)) {
        RunCommand(*command);
        return true;
    }
    return map::Window_t::PreTranslateKey(key);
}

bool MapWindow_t::OnKeyDown(const pal::gui::KeyInput_t& key)
{
    // The base class sees the key first in any case. Enter with one selected object then also
    // opens the properties and counts as handled, whatever the base class answered.
    const bool handled = map::Window_t::OnKeyDown(key);
    if (key.key == pal::gui::kVkReturn && Selection_t::Instance().Total() == 1) {
        RunCommand(kMapWindowCmdProperties);
        return true;
    }
    return handled;
}

bool MapWindow_t::OnMouse(const pal::gui::MouseInput_t& input)
{
    // Only the release of the right button is taken out of the base class's mouse handling,
    // because the window decides below who gets it.
    if (input.action != pal::gui::MouseAction_t::kRightUp) return map::Window_t::OnMouse(input);
    OnRButtonUp(input.flags, input.point);
    return true;
}

void MapWindow_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    ClearDragging();
    map::Tool_t* tool = GetTool();
    if (!tool) return;
    // Outside the map, or while the left button is down in the middle of a tool's action, the
    // release belongs to the tool alone and the held objects are not touched.
    if (!GetMapRegion().Contains(point) || tool->IsLeftDown()) {
        tool->OnRButtonUp(flags, point);
        return;
    }
    // The zoom tool uses the right button itself, so it gets the event between the begin and end
    // calls, and the base class's handling is left out.
    if (tool == zoomTool_.get()) {
        pal::gui::Point_t p = point;
        BeginToolEvent(p);
        zoomTool_->OnRButtonUp(flags, p);
        EndToolEvent();
        return;
    }
    // The held waypoint and route are valid for one right click only. They are emptied before the
    // base class runs, so that nothing from an earlier click is taken for this one, and again
    // afterwards.
    heldWaypoint_.Reset();
    heldRoute_.Reset();
    try {
        map::Window_t::OnRButtonUp(flags, point);
    } catch (...) {
        // The same clearing for the way out by exception, which is then passed on unchanged.
        heldWaypoint_.Reset();
        heldRoute_.Reset();
        throw;
    }
    heldWaypoint_.Reset();
    heldRoute_.Reset();
}

} // namespace app
