#ifndef MAP_WINDOW_H
#define MAP_WINDOW_H
// MAP_Window.h - the map view control: shows the selected map product around a centre at a zoom
// level. The maps are drawn off screen into buffer 1, labels and the owner's overlays composed
// into buffer 2, and buffer 2 copied to the window. A long render is abortable: after 150 ms the
// waiting input is looked at (never delivered) and a view change ends the render, showing what is
// drawn; detailed maps are copied to the window every 150 ms while they are drawn. The render runs
// on the user-interface thread. Mouse input goes to the window's current tool.

#include "geo/GEO_Box.h"
#include "geo/GEO_Grid.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"
#include "map/MAP_Categories.h"
#include "map/MAP_Projector.h"
#include "map/MAP_ZoomScale.h"
#include "map/draw/MAP_FeatureImages.h"
#include "map/draw/MAP_Popup.h"
#include "map/gui/MAP_LabelFeatures.h"
#include "map/gui/MAP_Styles.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_ResourceTemplates.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"
#include "tdb/TDB_Product.h"

#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace thr {
class Event_t;
}

namespace map {

class Dymo_t;
class NrstFeature_t;
struct NearbyResult_t;
class PopupWindowList_t;
class PopupHost_t;
class Tool_t;
class DemShader_t;

// The text of a copyright entry as the window draws it, with the four state flags.
struct CopyrightNotice_t {
    bool printBase = false, printDetailed = false, screenBase = false, screenDetailed = false;
    bool logo = false;
    std::string text;   // a logo: the bitmap file's name
    double size = 0;    // a logo: its width in inches
};
// The notices of a product's copyright list: a flags record's four flags as they stand (a logo
// when its bit 0 is set, with its size); a plain text shows everywhere.
std::vector<CopyrightNotice_t> NoticesOf(const tdb::Product_t& product);

// The window's view of the selected product (the projector listens to it).
class WindowProductSelection_t : public ProductSelection_t {
public:
    bool HasProduct() const override { return product_.has_value(); }
    void AddListener(ProductSelectionListener_t* listener) override;
    void RemoveListener(ProductSelectionListener_t* listener) override;
    void SetProduct(const tdb::Product_t& product);
    void Clear();
    // Throws tdb::NoProductSelected_t without one.
    const tdb::Product_t& GetProduct() const;

private:
    std::optional<tdb::Product_t> product_;
    std::vector<ProductSelectionListener_t*> listeners_;
};

// A scope guard keyed by a source location in a process-wide set: at most one holder per key.
class ReentryGuard_t {
public:
    ReentryGuard_t(const char* file, unsigned line);
    ~ReentryGuard_t();
    ReentryGuard_t(const ReentryGuard_t&) = delete;
    ReentryGuard_t& operator=(const ReentryGuard_t&) = delete;
    bool WasPresent() const noexcept { return !inserted_; }

private:
    std::string key_;
    bool inserted_ = false;
};

// The display settings the window follows ("DisplayServices" 0 automatic, 1 always, 2 never;
// "DisplaySoundings"; "DisplaySectors").
struct DisplayOptions_t {
    int services = 0;
    bool soundings = true;
    bool sectors = true;
};

// A map opened for a search, with the layers the window draws of it.
struct OpenedMap_t {
    mpl::Map_t map;
    bool points = false, lines = false, areas = false;
};

class Window_t : public pal::gui::Window_t {
public:
    class RenderAborted_t : public glo::Exception_t {
    public:
        RenderAborted_t(const char* file, unsigned line) : glo::Exception_t(file, line, {}, {}) {}
    };
    class StretchDibNotSupportedException_t : public glo::Exception_t {
    public:
        StretchDibNotSupportedException_t(const char* file, unsigned line) : glo::Exception_t(file, line, {}, {}) {}
    };
    class UnknownPrintException_t : public glo::Exception_t {
    public:
        UnknownPrintException_t(const char* file, unsigned line) : glo::Exception_t(file, line, {}, {}) {}
    };

    explicit Window_t(bool scrollBars);
    ~Window_t() override;

    // --- life: makes the child (or, without a parent, a top-level) window.
    bool CreateMapWindow(pal::gui::Window_t* parent, const pal::gui::Rect_t& rect);
    // Connects screen size, colour scheme; called once the window exists.
    void PreSubclassWindow();
    void UpdateScreenSize();

    // --- products
    virtual void ChangeProduct(const tdb::Product_t& product, const std::string& text1, const std::string& text2);
    virtual void OnProductChanged(const tdb::Product_t& product, const std::string& text1, const std::string& text2);
    void SetProduct(const std::string& baseMapFile, const geo::Position_t& centre, double scale,
                    const std::string& text1, const std::string& text2);
    void SetProductKeepView(const std::string& baseMapFile, const std::string& text1, const std::string& text2);
    virtual void OpenBaseMap(const std::string& baseMapFile, const std::string& text1, const std::string& text2);
    void ChooseBaseMap();
    const tdb::Product_t& GetProduct() const { return productSelection_.GetProduct(); }
    bool HasProduct() const { return productSelection_.HasProduct(); }
    // The window's product selection (other windows follow it as its listeners).
    WindowProductSelection_t& GetProductSelection() noexcept { return productSelection_; }
    geo::Box_t GetProductBox() const;
    const mpl::Map_t& GetBaseMap() const noexcept { return baseMap_; }
    // Whether the selected product has restrictions to tell of and the user has not turned its
    // notice off. The owner window shows the notice after a product change (this window only
    // answers). Throws tdb::NoProductSelected_t without a product.
    virtual bool HasProductNotice() const;

    void ApplyColorScheme(const int& scheme);
    int GetColorScheme() const noexcept { return colorScheme_; }
    // The feature images were made anew in another size (the window listens from
    // PreSubclassWindow on): the points are drawn again with them, and a popup showing a picture
    // of the old list goes.
    void OnFeatureImagesChanged();
    bool WaitQuiet(std::uint32_t milliseconds);
    // The product's maps whose regions meet the circle's box, in the directory's order; a map
    // that cannot be opened is left out. A set terminate event throws glo::Terminate_t before
    // each map; the maps do not keep it (a worker's event ends with the worker, the maps may not).
    std::vector<OpenedMap_t> OpenMapsInBox(const geo::Circle_t& circle, const thr::Event_t* terminate) const;
    // The elevation in metres at the position: the open detailed maps, then the product's maps
    // there, then the base map; empty without elevation data.
    glo::Optional_t<double> GetElevation(const geo::Position_t& position);
    // The image file of one of the product's maps.
    std::string ProductMapImage(std::uint32_t number) const;
    bool BaseMapIsTile(std::uint32_t id) const;

    // --- rendering (the paint handler and Print call Draw)
    virtual void Draw(pal::gui::Dc_t& target);
    void RenderToWindow(pal::gui::Dc_t& target);
    bool RenderMaps(pal::gui::Dc_t& target);
    void CollectCoverage(const geo::Box_t& box);
    void DrawMapsInBox(pal::gui::Dc_t& target, const geo::Box_t& visible, const geo::Box_t& detail);
    void CheckRenderAbort(pal::gui::Dc_t& target);
    // The same every 32nd call with the counter (the features a search yields).
    void CheckRenderAbortEvery(pal::gui::Dc_t& target, unsigned& count)
    {
        if ((++count & 31u) == 0) CheckRenderAbort(target);
    }
    virtual bool DrawsDetailedMaps() const;
    // The resolution bits asked of the maps' levels when they are drawn: two more than the
    // projector's adjusted detail, so that the unit of the level drawn is at most half a pixel
    // and streets and buildings keep their shapes (at most 32).
    static std::uint8_t DrawingLevelBitsFor(int adjustedDetailBits);
    std::uint8_t DrawingLevelBits() const;
    // The map area the product lets the window show: the screen rectangle, or a smaller one
    // centred in it when the product's display limits (largest width and height in pixels) are
    // below the window's size.
    IntRect_t LimitedRect() const;
    // The product limits the map area and the window is larger than the limits: the area is
    // framed and the detailed maps are drawn only within it.
    virtual bool WantsAreaFrame() const;
    // Hill shading wanted: the "DisplayDemShading" setting, unless the window was told.
    virtual bool DemWanted() const;
    // The grid positions are written in (the property dialogs): the position settings'.
    virtual const geo::Grid_t& PositionGrid() const;
    // The relief of the view while hill shading is on (null otherwise).
    const DemShader_t* GetDemShader() const noexcept { return demShader_.get(); }
    void SetDemWanted(bool wanted) { demWanted_ = wanted; }
    // Every pixel is drawn again at the next render (the pan step is not taken).
    void InvalidateMaps() { fullRenderNeeded_ = true; redrawPending_ = true; }
    virtual bool IsQuickDrawing() const { return isDragging_; }
    virtual bool OverlaysChanged() const { return true; }
    virtual bool PopupsNeedErase() const { return OverlaysChanged(); }
    virtual void OnOverlaysComposed() {}
    virtual void DrawOverlaysUnderLabels(pal::gui::Dc_t&) {}
    virtual void DrawOverlaysOverLabels(pal::gui::Dc_t&) {}
    virtual void DrawWindowOverlays(pal::gui::Dc_t& target);
    // Switches to a product whose maps are there, telling the user why: called after a render
    // that ended because a medium of the shown product's maps went away and was not put back.
    virtual void UseBaseMap() {}
    virtual void Redraw();

    // --- feature drawing
    virtual void DrawBaseMap(pal::gui::Dc_t& target, const geo::Box_t& visible);
    virtual void DrawDetailMaps(pal::gui::Dc_t& target, const geo::Box_t& detail);
    bool WantsAreas(const mpl::Map_t& map) const;
    bool WantsLines(const mpl::Map_t& map) const;
    bool WantsPoints(const mpl::Map_t& map) const;
    void DrawAreas(pal::gui::Dc_t& target, mpl::Map_t& map, const pal::gui::Region_t* restriction);
    void DrawLines(pal::gui::Dc_t& target, mpl::Map_t& map, const pal::gui::Region_t* restriction);
    void DrawPoints(pal::gui::Dc_t& target, mpl::Map_t& map, const pal::gui::Region_t* restriction);
    mpl::TypeFilter_t GetPointFilter() const;
    // Light sectors: the arc radius of a range, and the arc's point of a limit bearing (degrees,
    // from seaward towards the light) around the light's screen point.
    static int LightSectorRadius(unsigned range);
    // The tick marks along one segment: n = length / 8 rounded, at the middles of 8-pixel steps,
    // perpendicular, of the given length, on side 1, 2 or 3 (both); each as (from, to).
    static std::vector<std::pair<pal::gui::Point_t, pal::gui::Point_t>> TickMarks(pal::gui::Point_t p1, pal::gui::Point_t p2,
                                                                                  int length, int side);
    static pal::gui::Point_t LightArcPoint(pal::gui::Point_t centre, int radius, double bearingDegrees);
    // Whether a point of the type is drawn under the settings at the wanted detail bits.
    static bool PointWanted(std::uint16_t type, std::uint8_t subtype, const DisplayOptions_t& options, int wantedBits);
    void SetDisplayOptions(const DisplayOptions_t& options) { displayOptions_ = options; InvalidateMaps(); }

    // --- decorations
    virtual void DrawFocusFrame(pal::gui::Dc_t& target);
    virtual void DrawCopyrights(pal::gui::Dc_t& target);
    std::int32_t DrawCopyrightTexts(pal::gui::Dc_t& target);
    std::int32_t DrawPrintCopyrights(pal::gui::Dc_t& printer);
    void DrawLogos(pal::gui::Dc_t& target, std::int32_t used);
    void DrawPrintLogos(pal::gui::Dc_t& printer, std::int32_t used, double factor);
    pal::gui::Size_t GetPrintableSize(const pal::gui::Dc_t& printer) const;
    void DrawScaleBar(pal::gui::Dc_t& target);
    virtual void DrawGraticule(pal::gui::Dc_t& buffer);
    // The graticule's spacing in semicircles for a view so many semicircles wide: 15 degrees,
    // reduced to 5, 1 and 0.5 degrees while fewer than four spacings fit.
    static std::uint64_t GraticuleSpacing(std::uint64_t width);
    void DrawAreaFrame();
    virtual void DrawBackgroundOnly(pal::gui::Dc_t& target);
    static void DrawCrosshair(pal::gui::Dc_t& dc, pal::gui::Point_t point);
    // The notices drawn on the window by the last paint, bottom first (tests, the demo).
    const std::vector<std::string>& GetDrawnNotices() const noexcept { return drawnNotices_; }
    // The labels the last render placed (none before the first render, or after a quick one).
    const Dymo_t* GetLabels() const noexcept { return labels_.get(); }
    // The folder of the product catalogue's logos; none: logos are left out.
    void SetLogoFolder(std::optional<std::string> folder) { logoFolder_ = std::move(folder); }

    // --- input and tools
    void AddTool(Tool_t* tool) { tools_.push_back(tool); }
    void SetTool(Tool_t* tool);
    Tool_t* GetTool() const noexcept { return currentTool_; }
    Projector_t& GetProjector() const;
    // Builds a new projector of the given kind for this window (north up: a cosine projector;
    // track up: a turnable one at the angle); it takes over the present view (centre, scale,
    // screen rectangle, detail offset) and replaces the window's projector.
    void ReplaceProjector(bool turnable, double angle);
    Scale_t& GetScale() noexcept { return *scale_; }
    void OnActivateChange(bool active);
    bool IsDragging() const noexcept { return isDragging_; }
    // Ends the dragging state (a right click ends a drag).
    void ClearDragging() noexcept { isDragging_ = false; }
    // Removes the hover popups from the window.
    void ErasePopupsNow() { ErasePopups(true); }

    // --- hover popups
    // The features under a point of the window (8 pixels around it), in the order of the nearby
    // search; with quietCheck an input that waits after the search gives none.
    virtual std::vector<NrstFeature_t> FindFeaturesAt(pal::gui::Point_t point, bool quietCheck);
    // The idle pass: after 100 ms of quiet with the cursor resting over the window, popups name
    // the features under it. HoverAt runs it for a client point (the cursor's, from OnIdle).
    void OnIdle();
    void HoverAt(pal::gui::Point_t point);
    virtual void OnHoverShown() {}
    // After the idle pass over the window: the owner shows its tool's status text.
    virtual void ShowToolStatusText() {}
    virtual unsigned GetPopupHoldRadius(const NrstFeature_t&) const { return 8; }
    virtual bool WantsHoverHint() const { return false; }
    // Whether hover popups are shown at all (the idle pass asks before it searches).
    virtual bool WantsHoverPopups() const { return true; }
    const PopupWindowList_t& GetPopups() const noexcept { return *popups_; }
    // Takes part in the application's idle processing from now on (the window's idle listener).
    void ListenForIdle();

    // --- right click: the features under the point, a choice menu when several, then the
    // feature's context menu (centre on it, its properties).
    static constexpr std::uint32_t kCmdCenterOnFeature = 6143;
    static constexpr std::uint32_t kCmdProperties = 6145;
    static constexpr std::uint32_t kCmdSpecialProperties = 10332;
    static constexpr std::uint32_t kChoiceCommandBase = 6800;
    NearbyResult_t FindNearbyFeatures(pal::gui::Point_t point);
    void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point);
    // True when the feature context menu shall follow.
    virtual bool SelectFeatureAt(pal::gui::Point_t point);
    virtual void FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t point);
    // True when the command was handled.
    virtual bool OnContextCommand(std::uint32_t flags, pal::gui::Point_t point, std::uint32_t id);
    virtual std::optional<std::string> GetPropertiesMenuText();
    virtual std::optional<std::string> GetFeatureMenuText();
    void CenterOnFeature();
    static void AppendMenuSeparator(std::vector<pal::MenuItem_t>& menu);
    // The feature the open context menu is about (kind 8 while none is).
    const NrstFeature_t& GetFeatureUnderCursor() const;
    // One position another part of the program (a find dialog, the feature choice) asks the
    // window to point out; drawn over the map until cleared. While it stands within a search
    // circle, points the map hides are found there too.
    void SetPopupRequest(std::string text, const geo::Position_t& position, bool largeFont = true);
    void ClearPopupRequest();
    // The text popup other parts (the find dialogs) ask for: shown at the position with the
    // next draw of the window's overlays; none of the three redraws. ShowPointPopup adds the
    // point's picture of the feature images when there is one.
    void ShowPopupText(std::string text, const geo::Position_t& position);
    void ShowPopupTextWithImage(std::string text, const geo::Position_t& position, const pal::gui::ImageList_t* images,
                                int imageIndex);
    void ShowPointPopup(std::string text, const mpl::Point_t& point);
    const PopupInfo_t& GetPopupRequest() const noexcept { return popupRequest_; }
    bool HasPopupRequest() const noexcept { return popupRequest_.window != nullptr; }
    // The points the map drawing leaves out under the display settings at the current scale,
    // as an excluding filter.
    CategoryFilter_t GetHiddenPointFilter() const;

    // --- navigation
    virtual void PanBy(std::int32_t dx, std::int32_t dy);
    virtual void SetCenter(const geo::Position_t& centre);
    virtual void SetCenterIfChanged(pal::gui::Point_t point);
    bool ScrollBy(std::int32_t dx, std::int32_t dy);
    void CenterAndZoomIn(pal::gui::Point_t point);
    std::int32_t GetLineWidth() const;
    std::int32_t GetLineHeight() const;
    std::int32_t GetPageWidth() const;
    std::int32_t GetPageHeight() const;
    virtual void ZoomIn();
    virtual void ZoomOut();
    virtual void ZoomToMostDetailed();
    virtual void ZoomToFullExtent();
    void SelectZoomLevel(unsigned level);
    void SetZoomLevel(unsigned level);
    unsigned GetZoomLevelForBox(const geo::Box_t& box) const;
    void ZoomToArea(const geo::Box_t& box);
    void ZoomToRect(const pal::gui::Rect_t& rect);
    void OnHScroll(pal::gui::ScrollCode_t code, std::int32_t position);
    void OnVScroll(pal::gui::ScrollCode_t code, std::int32_t position);
    virtual void OnHorzThumbTrack(std::int32_t) {}
    virtual void OnVertThumbTrack(std::int32_t) {}
    glo::Optional_t<double> DemElevationAt(pal::gui::Point_t point);
    // The ranges the scroll bars have (min, max), both centred on 0.
    static std::pair<std::int32_t, std::int32_t> ScrollRange(std::int32_t extent);

    // --- printing
    virtual void Print(pal::gui::Dc_t& printer);

    // --- state seen by tests, the benchmark and the demo
    bool IsRedrawPending() const noexcept { return redrawPending_; }
    bool IsBuffersInvalid() const noexcept { return buffersInvalid_; }
    bool WasLastRenderAborted() const noexcept { return lastRenderAborted_; }
    unsigned GetRenderCount() const noexcept { return renderCount_; }
    // Whether the last render moved the retained picture and drew only the uncovered strips.
    bool WasLastRenderPanStep() const noexcept { return lastPanStep_; }
    // The milliseconds after which a render looks at waiting input and copies progressively.
    void SetAbortDelay(std::uint32_t milliseconds) { abortDelay_ = milliseconds; }
    // Called at every progressive copy (tests, the benchmark).
    void SetProgressListener(std::function<void()> listener) { progressListener_ = std::move(listener); }
    const std::map<std::uint32_t, std::vector<MDB_position_type>>& GetCoverageAreas() const noexcept { return coverageAreas_; }
    // Renders the window's picture into an image of its size without a paint (demo, benchmark);
    // the image shares the window's kept picture until it is changed.
    QImage RenderImage();

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }
    void OnSize(std::int32_t width, std::int32_t height) override;
    bool OnMouse(const pal::gui::MouseInput_t& input) override;
    void OnMouseLeave() override;
    bool OnMouseWheel(const pal::gui::WheelInput_t& input) override;
    bool OnKeyDown(const pal::gui::KeyInput_t& key) override;
    void OnSetFocus() override { Invalidate(true); }
    void OnKillFocus() override { Invalidate(true); }
    void OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position) override;

    // The right click's held feature: a record the owner made (its own data under the point),
    // or entry index of a nearby search's result; and the right click's screen point (none
    // outside a right click).
    void SetHeldFeature(const NrstFeature_t& feature);
    void HoldNearbyFeature(const NearbyResult_t& result, std::size_t index, pal::gui::Point_t point)
    {
        SetFeatureUnderCursor(result, index, point);
    }
    const std::optional<pal::gui::Point_t>& GetContextPoint() const noexcept { return contextPoint_; }

    // Around every tool event: while hover popups are shown, the tool gets their anchor instead
    // of the cursor point and the popups are taken off the window; EndToolEvent draws them again.
    virtual void BeginToolEvent(pal::gui::Point_t& point);
    virtual void EndToolEvent();
    virtual void ToolPreDraw(pal::gui::Dc_t&);
    void UpdateToolFeedback(pal::gui::Dc_t& target);

private:
    struct DetailMap_t {
        mpl::Map_t map;
        std::string image;
        bool usable = false;
        bool base = false;  // the image of the base map itself
        pal::gui::Region_t coverage;
    };

    void DrawArea(pal::gui::Dc_t& target, mpl::Map_t& map, const mpl::Area_t& area);
    void DrawLine(pal::gui::Dc_t& target, const mpl::Line_t& line);
    void DrawPoint(pal::gui::Dc_t& target, const mpl::Point_t& point);
    void DrawLightSectors(const mpl::Point_t& point, IntPoint_t at);
    void DrawTicks(QPainter& dc, const QPolygon& piece, int length, int side);
    void ProjectShape(const MDB_shape_type& shape, std::vector<QPolygon>& pieces) const;
    // Features are painted straight on buffer 1's painter; its pen and brush change only when
    // the style does. Every Dc_t call on buffer 1 in between invalidates that state.
    void PaintWith(const pal::gui::Pen_t& pen, const pal::gui::Brush_t& brush);
    void NoteDrawn(const QRect& rect);
    void UpdateDetailMaps();
    void FillDetailMapBackgrounds(pal::gui::Dc_t& target, const geo::Box_t& detail);
    pal::gui::Region_t BoxRegion(const geo::Box_t& box) const;
    pal::gui::Region_t ScreenRegion() const;
    // The part of the window the world covers.
    pal::gui::Region_t MapRegion() const;
    // The limited map area within the world's part of the window.
    pal::gui::Region_t BoundedRegion() const;
    void DrawCopyrightText(pal::gui::Dc_t& target, const std::string& text, std::int32_t bottom, std::int32_t& used,
                           std::int32_t width);
    bool DrawLogoBitmap(pal::gui::Dc_t& target, const std::string& folder, const std::string& file, double size,
                        double factor, std::int32_t clientHeight, std::int32_t& running);
    void ClipMap(const pal::gui::Region_t* region);
    bool RenderStateChanged() const;
    std::optional<pal::gui::Point_t> PanOffset() const;
    static void ShiftPicture(QImage& image, std::int32_t dx, std::int32_t dy);
    // The area display classes of water (lakes, rivers, seas): the relief leaves them out.
    static constexpr int kFirstWaterClass = 11, kLastWaterClass = 21;
    // Draws an area's pieces into the relief mask: black for water, white for land drawn over
    // water earlier in the render.
    void PaintMask(const std::vector<QPolygon>& pieces, bool water);
    void EndMaskPainting();
    void RenderPart(pal::gui::Dc_t& target, const geo::Box_t& visible);
    void CopyBuffer(pal::gui::Dc_t& from, pal::gui::Dc_t& to, const pal::gui::Rect_t& rect, unsigned line);
    // The map picture copied out, with the relief of the view laid on when it is worked out.
    void CopyMapPicture(pal::gui::Dc_t& to, const pal::gui::Rect_t& rect, unsigned line);
    // Works out the relief layer of the view from the maps drawn (the map picture itself stays
    // without it: it is laid on as the picture is copied out).
    void ShadeView();
    std::uint32_t Elapsed() const;

    // buffers
    std::unique_ptr<pal::gui::Dc_t> mapDc_, composeDc_;
    std::unique_ptr<pal::gui::Bitmap_t> mapBitmap_, composeBitmap_;
    std::optional<pal::gui::Point_t> contextPoint_;
    std::shared_ptr<NrstFeature_t> featureUnderCursor_;
    void SetFeatureUnderCursor(const NearbyResult_t& result, std::size_t index, pal::gui::Point_t point);
    std::map<std::uint32_t, std::vector<MDB_position_type>> coverageAreas_;
    WindowProductSelection_t productSelection_;
    bool isActive_ = true;
    bool demShadingOn_ = false;
    bool shadingReady_ = false;         // the relief layer is that of the picture in the map buffer
    std::unique_ptr<DemShader_t> demShader_;
    std::unique_ptr<QPainter> maskPainter_;  // open on the relief mask while areas are drawn
    bool maskHasWater_ = false;              // this render drew water into the mask
    std::optional<bool> demWanted_;
    bool isPrinting_ = false;
    mpl::Map_t baseMap_;
    std::string baseMapFile_;
    std::string baseMapName_;
    std::optional<mpl::ImageLocation_t> baseImage_;
    std::optional<std::tuple<std::int32_t, std::int32_t, int>> chosenFor_;
    std::map<std::uint32_t, DetailMap_t> detailMaps_;
    pal::gui::Region_t uncovered_;
    bool baseIsDetail_ = false;  // the base map's image is one of the detailed maps drawn
    std::unique_ptr<Scale_t> scale_;
    std::chrono::steady_clock::time_point renderStart_;
    std::uint8_t levelBitsDrawn_ = 0;
    Tool_t* currentTool_ = nullptr;
    std::vector<Tool_t*> tools_;
    std::int32_t lastHorzThumbPos_ = 0, lastVertThumbPos_ = 0;
    bool firstView_ = true;
    bool viewChanged_ = false;
    bool redrawPending_ = false;
    bool progressiveCopy_ = false;
    bool buffersInvalid_ = true;
    bool detailMapsDrawn_ = false;
    bool isTrackingLeave_ = false;
    bool isDragging_ = false;
    bool hasScrollBars_;
    LineGroups_t lineGroups_;
    int colorScheme_;
    // own additions
    bool rendering_ = false;            // a render of this window is under way
    bool renderAgain_ = false;          // a paint came while another render ran: paint again after it
    bool lastRenderAborted_ = false;
    bool mediaLost_ = false;            // a map's medium went away while drawing: fall back after the render
    unsigned renderCount_ = 0;
    std::uint32_t abortDelay_ = 150;
    unsigned labelsOnlyChecks_ = 0;  // the features of a labels-only pass (a look every 32nd)
    std::chrono::steady_clock::time_point lastProbe_;
    std::function<void()> progressListener_;
    std::optional<std::string> logoFolder_;
    std::vector<std::string> drawnNotices_;
    std::unique_ptr<PopupWindowList_t> popups_;
    PopupInfo_t popupRequest_;
    // Tells the window of new feature images (a member: the derived windows have image
    // listeners of their own for the waypoint symbols).
    struct FeatureImagesListener_t : ImageListener_t {
        Window_t* window = nullptr;
        void ImageListChanged() override { window->OnFeatureImagesChanged(); }
    } featureImagesListener_;
    std::unique_ptr<PopupHost_t> popupHost_;
    int idleHandle_ = -1;
    void ErasePopups(bool erase);
    bool DispatchMouse(const pal::gui::MouseInput_t& input);
    // Leaves the dragging state; a quick picture kept from the drag is drawn again in full.
    void EndDragging();
    // The widget's cursor as the current tool wants it (none: the arrow).
    void UpdateToolCursor();
    std::unique_ptr<PopupHost_t> MakePopupHost();
    bool mapIsBase_ = false;            // the map being drawn is the base map
    std::optional<pal::gui::Region_t> renderClip_;   // the part of buffer 1 being drawn
    std::optional<ProjectorState_t> lastRendered_;   // the view of the last complete render
    geo::Position_t lastCorner_;                     // its top left corner
    bool fullRenderNeeded_ = true;                   // anything but the centre changed
    bool lastRenderQuick_ = false;                   // the kept picture is a drag's quick one
    bool lastPanStep_ = false;
    ProjectorState_t renderView_;       // what the running render draws
    std::string renderBaseMap_;
    bool renderBaseOpen_ = false;
    int renderScheme_ = 0;
    DisplayOptions_t displayOptions_;
    bool paintStateValid_ = false;
    pal::gui::Pen_t paintPen_;
    pal::gui::Brush_t paintBrush_;
    QRect drawnBounds_;                 // what features drew since the last progressive copy
    std::vector<QPolygon> pieces_;
    std::optional<pal::gui::Region_t> currentClip_;  // buffer 1's clip as features see it
    pal::gui::Region_t clipScratch_;
    QImage renderTarget_;
    std::unique_ptr<Dymo_t> labels_;    // the labels collected by the last render
    bool labelsOnly_ = false;           // a pass that collects labels and draws nothing
    // What the searches of a render keep for the labels of the next pan step: nothing, the
    // features of a whole view, or those of a strip a pan step uncovered.
    enum class LabelRecord_t { kNone, kView, kStrip };
    LabelRecord_t labelRecord_ = LabelRecord_t::kNone;
    LabelFeatures_t labelFeatures_;
    // Where hatched areas start their pattern: the picture's corner at a full render, moved
    // with every pan step that keeps the picture.
    QPoint hatchOrigin_;
    mpl::Map_t* drawingMap_ = nullptr;  // the map whose features are being drawn
    // The names of the roads of the routing network read in this render, by map, road and
    // detail of the read: text ("" none) and label id. A road's lines share its name.
    std::map<std::tuple<const mpl::Map_t*, std::int32_t, bool>, std::pair<std::string, std::uint32_t>> roadLabels_;
};

} // namespace map

#endif
