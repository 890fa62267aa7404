// MAP_Window.cpp - the map window: construction, products and their remembered views, base maps,
// the colour scheme, the input-quiet wait.

#include "map/gui/MAP_Window.h"

#include "map/MAP_Label.h"

#include "map/MAP_Constants.h"
#include "map/gui/MAP_DemShader.h"
#include "map/gui/MAP_InputProbe.h"
#include "map/gui/MAP_Tool.h"
#include "map/MAP_NrstFeature.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_Popup.h"
#include "pal/gui/PAL_Application.h"
#include "mat/MAT_UnitTypes.h"
#include "mpl/MPL_ImageLocation.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductNotice.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"
#include "tdb/TDB_Registry.h"
#include "thr/THR_Event.h"
#include "geo/GEO_Polyline.h"

#include <QApplication>
#include <QCursor>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>

namespace map {

// --- copyright notices

std::vector<CopyrightNotice_t> NoticesOf(const tdb::Product_t& product)
{
    std::vector<CopyrightNotice_t> notices;
    for (const tdb::CopyrightEntry_t& e : product.GetCopyright()) {
        CopyrightNotice_t n;
        // Product files carry their texts in a Windows code page; they are shown as UTF-8.
        const QByteArray bytes = QByteArray::fromStdString(e.text);
        const QString utf8 = QString::fromUtf8(bytes);
        n.text = utf8.toUtf8() == bytes ? e.text : QString::fromLatin1(bytes).toStdString();
        // The two printing flags are not looked at here, so a text with flag6 and none of flags 3
        // to 5 is printed even when flag1 and flag2 are clear.
        const bool plainText = !e.flag3 && !e.flag4 && !e.flag5 && e.flag6;
        if (plainText) {
            // A text without flags is a notice of the product: shown and printed in every state.
            n.printBase = n.printDetailed = n.screenBase = n.screenDetailed = true;
        } else {
            n.printBase = e.flag1;
            n.printDetailed = e.flag2;
            n.screenBase = e.flag3;
            n.screenDetailed = e.flag4;
            n.logo = e.flag5;
            n.size = e.scale;
        }
        notices.push_back(std::move(n));
    }
    return notices;
}

// --- product selection

void WindowProductSelection_t::AddListener(ProductSelectionListener_t* listener)
{
    // A listener is kept once however often it is added, so it gets one call per change and a
    // single removal is enough.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void WindowProductSelection_t::RemoveListener(ProductSelectionListener_t* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void WindowProductSelection_t::SetProduct(const tdb::Product_t& product)
{
    product_ = product;
    // The round runs over a copy, since a listener may add or remove listeners while it is called.
    // One removed during the round is still called, so it must live until the round ends. The
    // product is stored first, so listeners already read the new one.
    const std::vector<ProductSelectionListener_t*> copy = listeners_;
    for (ProductSelectionListener_t* l : copy) l->OnProductSelectionChanged();
}

void WindowProductSelection_t::Clear()
{
    // Listeners are told after the product is gone, so GetProduct() throws if one of them asks for
    // it during this round.
    product_.reset();
    const std::vector<ProductSelectionListener_t*> copy = listeners_;
    for (ProductSelectionListener_t* l : copy) l->OnProductSelectionChanged();
}

const tdb::Product_t& WindowProductSelection_t::GetProduct() const
{
    if (!product_) throw tdb::NoProductSelected_t(__FILE__, __LINE__);
    return *product_;
}

// --- re-entry guard

namespace {

// One set serves all guards of the process; it is made on first use.
std::set<std::string>& WindowGuardKeys()
{
    static std::set<std::string> keys;
    return keys;
}

} // namespace

ReentryGuard_t::ReentryGuard_t(const char* file, unsigned line) : key_(std::string(file) + ":" + std::to_string(line))
{
    // The key is file and line, so a second guard made at the same place while the first still
    // lives finds its key present and inserted_ becomes false.
    inserted_ = WindowGuardKeys().insert(key_).second;
}

ReentryGuard_t::~ReentryGuard_t()
{
    // Only the guard that put the key in takes it out; otherwise the end of an inner, refused
    // guard would unlock the place while the outer one is still running.
    if (!inserted_) return;
    // An exception must not leave a destructor, as that would end the program.
    try {
        WindowGuardKeys().erase(key_);
    } catch (...) {
    }
}

// --- construction

Window_t::Window_t(bool scrollBars) : hasScrollBars_(scrollBars), colorScheme_(CurrentColorScheme)
{
    renderStart_ = std::chrono::steady_clock::now();
    geo::Position_t origin(0, 0);
    auto projector = std::make_unique<CosProjector_t>(productSelection_, 2147483648.0, origin, IntRect_t{0, 0, 0, 0}, 0);
    // The selection keeps a bare pointer to the projector, taken before ownership moves to the
    // scale. The object stays where it is in that move, so the pointer remains good until the
    // projector is replaced or the window ends.
    productSelection_.AddListener(projector.get());
    scale_ = std::make_unique<Scale_t>(std::move(projector), 0, mat::DistUnitsTypes_t::Metric);
    scale_->SetScale(2147483648.0);
    popups_ = std::make_unique<PopupWindowList_t>();
    popupHost_ = MakePopupHost();
}

Window_t::~Window_t()
{
    // The listener points back to this window, so it is taken off the shared image list before
    // anything is torn down.
    GetFeatureImages().RemoveListener(&featureImagesListener_);
    try {
        // The view is remembered for the current product, to be read again by OnProductChanged().
        // Each of the steps from here on has its own try block, so that a failure in one does not
        // keep the others from running.
        if (productSelection_.HasProduct()) {
            tdb::Registry_t::ProductViewData_t view;
            view.center = GetProjector().GetCenter();
            view.scale = GetProjector().GetScale();
            tdb::Registry_t::Instance().WriteProductViewData(GetProduct().GetCode(), view);
        }
    } catch (...) {
    }
    try {
        // The selection must forget the projector before the scale that owns it is destroyed. If
        // the cast gives null, nothing in the list matches and nothing is removed.
        if (scale_) productSelection_.RemoveListener(dynamic_cast<AbstProjector_t*>(&scale_->GetProjector()));
    } catch (...) {
    }
    try {
        // The application object may already be gone when a window is destroyed late.
        if (idleHandle_ >= 0 && pal::gui::Application_t::Instance())
            pal::gui::Application_t::Instance()->RemoveIdleListener(idleHandle_);
    } catch (...) {
    }
    try {
        if (popups_) popups_->DeleteAll();
    } catch (...) {
    }
    try {
        // Within each pair the device context is released before its bitmap.
        mapDc_.reset();
        mapBitmap_.reset();
        composeDc_.reset();
        composeBitmap_.reset();
    } catch (...) {
    }
}

bool Window_t::CreateMapWindow(pal::gui::Window_t* parent, const pal::gui::Rect_t& rect)
{
    // Without a parent the window becomes a top-level one with a frame, caption and system menu.
    std::uint32_t style = pal::gui::kWsVisible | (parent ? pal::gui::kWsChild : pal::gui::kWsThickFrame | pal::gui::kWsCaption | pal::gui::kWsSysMenu);
    if (hasScrollBars_) style |= pal::gui::kWsHScroll | pal::gui::kWsVScroll;
    if (!Create(parent, rect, style)) return false;
    if (QWidget* w = GetWidget()) {
        w->setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt reports mouse moves only while a button is held.
        w->setMouseTracking(true);
    }
    // Called after the window exists, because it reads the client rectangle.
    PreSubclassWindow();
    return true;
}

void Window_t::PreSubclassWindow()
{
    UpdateScreenSize();
    ApplyColorScheme(CurrentColorScheme);
    // The back pointer is set before registering, so a notification finds it in place.
    featureImagesListener_.window = this;
    GetFeatureImages().AddListener(&featureImagesListener_);
}

void Window_t::OnFeatureImagesChanged()
{
    // Popups and a pending request may still refer to the former images, so both are dropped
    // before the maps are drawn again.
    if (popups_) popups_->DeleteAll();
    if (popupRequest_.imageList) popupRequest_.Clear();
    InvalidateMaps();
    if (HasWindow()) Invalidate(true);
}

void Window_t::UpdateScreenSize()
{
    // Before the window is created the projector gets an empty screen rectangle.
    const pal::gui::Rect_t r = HasWindow() ? GetClientRect() : pal::gui::Rect_t{};
    GetProjector().SetScreenRect(IntRect_t{r.left, r.top, r.right, r.bottom});
    // The projector was changed directly, behind the scale's back, so the scale is told here.
    scale_->Notify();
    if (hasScrollBars_ && HasWindow()) {
        // The thumb rests in the middle of a range centred on 0.
        const auto h = ScrollRange(r.Width());
        const auto v = ScrollRange(r.Height());
        SetScrollInfo(pal::gui::ScrollBar_t::kHorizontal, {h.first, h.second, 0, 0});
        SetScrollInfo(pal::gui::ScrollBar_t::kVertical, {v.first, v.second, 0, 0});
    }
}

void Window_t::ReplaceProjector(bool turnable, double angle)
{
    // This reference stays valid to the end of the method: the old projector is first owned by the
    // scale and then by previous.
    const Projector_t& old = GetProjector();
    std::unique_ptr<AbstProjector_t> projector;
    if (turnable)
        projector = std::make_unique<AngledProjector_t>(productSelection_, angle, old.GetScale(), old.GetCenter(),
                                                        old.GetScreenRect(), old.GetDetailOffset());
    else
        projector = std::make_unique<CosProjector_t>(productSelection_, old.GetScale(), old.GetCenter(),
                                                     old.GetScreenRect(), old.GetDetailOffset());
    projector->SetScreenRect(old.GetScreenRect());
    projector->SetCenter(old.GetCenter());
    projector->SetScale(old.GetScale());
    productSelection_.AddListener(projector.get());
    // The scale hands the old projector back instead of destroying it, so its entry in the
    // selection is removed while the object still lives. The new one is already registered by
    // then.
    std::unique_ptr<Projector_t> previous = scale_->ReplaceProjector(std::move(projector));
    productSelection_.RemoveListener(dynamic_cast<AbstProjector_t*>(previous.get()));
    fullRenderNeeded_ = true;
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

Projector_t& Window_t::GetProjector() const
{
    if (!scale_) throw glo::Assert_t("GLO_AutoPtr", 123);
    return scale_->GetProjector();
}

// --- products

void Window_t::ChangeProduct(const tdb::Product_t& product, const std::string& text1, const std::string& text2)
{
    // Throws when no product is selected, so a first product has to go through OnProductChanged()
    // directly.
    const tdb::Product_t& current = GetProduct();
    if (current.GetCode() == product.GetCode()) return;
    // The view is taken before the switch, while the projector still shows the product being left.
    tdb::Registry_t::ProductViewData_t view;
    view.center = GetProjector().GetCenter();
    view.scale = GetProjector().GetScale();
    try {
        tdb::Registry_t::Instance().WriteProductViewData(current.GetCode(), view);
    } catch (const glo::Exception_t&) {
        // A catalogue that cannot store the view loses only the view.
    }
    OnProductChanged(product, text1, text2);
}

void Window_t::OnProductChanged(const tdb::Product_t& product, const std::string& text1, const std::string& text2)
{
    std::optional<tdb::Product_t> previous;
    // A copy, since SetProduct() overwrites the selection that GetProduct() refers to.
    if (productSelection_.HasProduct()) previous = GetProduct();
    // The selection changes before the map is opened, because OpenBaseMap() takes the product code
    // from it and GetProductBox() its box.
    productSelection_.SetProduct(product);
    try {
        glo::Optional_t<tdb::Registry_t::ProductViewData_t> view;
        try {
            // A failed read leaves the view unset and is treated like a product that has no stored
            // view.
            view = tdb::Registry_t::Instance().ReadProductViewData(product.GetCode());
        } catch (const glo::Exception_t&) {
        }
        if (view.IsSet() && view.Get().scale > 0)
            SetProduct(product.GetBaseMapImage(), view.Get().center, view.Get().scale, text1, text2);
        else
            SetProductKeepView(product.GetBaseMapImage(), text1, text2);
    } catch (...) {
        // Puts the former product back, which notifies the listeners a second time, and lets the
        // caller see the error.
        if (previous) productSelection_.SetProduct(*previous);
        throw;
    }
    // Reached only when the switch succeeded, so a product that failed to open is not remembered
    // as the last used.
    if (Registry_t* settings = GetRegistry()) settings->mruProduct.Set(product.GetCode());
}

bool Window_t::HasProductNotice() const
{
    return tdb::IsProductNoticeDue(GetProduct(), tdb::Registry_t::Instance(), tdb::NoticeProgram_t::Common);
}

void Window_t::SetProduct(const std::string& baseMapFile, const geo::Position_t& centre, double scale,
                          const std::string& text1, const std::string& text2)
{
    OpenBaseMap(baseMapFile, text1, text2);
    // A stored view is applied for the window's first product, or when the present view does not
    // meet the product's area. Otherwise the user stays at the place already shown.
    bool apply = firstView_;
    if (!apply && baseMap_.IsOpen()) {
        const geo::Box_t visible = GetProjector().GetVisibleBox();
        const geo::Box_t product = GetProductBox();
        // An empty box on either side counts as not meeting.
        apply = visible.IsEmpty() || product.IsEmpty() || !visible.Intersects(product);
    }
    if (apply) {
        GetProjector().SetCenter(centre);
        // The centre went straight to the projector, so the scale is notified before it is given
        // the new scale.
        scale_->Notify();
        scale_->SetScale(scale);
    }
    firstView_ = false;
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

void Window_t::SetProductKeepView(const std::string& baseMapFile, const std::string& text1, const std::string& text2)
{
    OpenBaseMap(baseMapFile, text1, text2);
    // With no earlier view worth keeping, the window starts from a defined centre and then zooms
    // to the whole product.
    if (firstView_) {
        firstView_ = false;
        GetProjector().SetCenter(geo::Position_t(0, 0));
        scale_->Notify();
        scale_->SetScale(GetProjector().GetScale());
        ZoomToFullExtent();
        return;
    }
    // Without an open base map the view stays as it is; with one, it stays under the same
    // condition that makes SetProduct() ignore a stored view.
    bool keep = !baseMap_.IsOpen();
    if (!keep) {
        const geo::Box_t visible = GetProjector().GetVisibleBox();
        const geo::Box_t product = GetProductBox();
        keep = !visible.IsEmpty() && !product.IsEmpty() && visible.Intersects(product);
    }
    if (keep) {
        redrawPending_ = true;
        if (HasWindow()) Invalidate(true);
    } else {
        ZoomToFullExtent();
    }
}

void Window_t::OpenBaseMap(const std::string& baseMapFile, const std::string& text1, const std::string&)
{
    // The new image first: one whose medium the user does not put back leaves the map shown.
    std::optional<mpl::ImageLocation_t> opened;
    // An empty file name is allowed and leaves the window without a base map.
    if (!baseMapFile.empty()) opened = mpl::ImageLocation_t(baseMapFile, true, text1, nullptr);
    baseMap_.Close();
    baseMapFile_.clear();
    baseImage_ = std::move(opened);
    // Forgetting the last choice makes ChooseBaseMap() search the new image even if the view has
    // not moved.
    chosenFor_.reset();
    if (baseImage_) {
        const mpl::ImageLocation_t& image = *baseImage_;
        const std::vector<std::string>& names = image.MapNames();
        if (names.empty()) throw mpl::Exception_t(__FILE__, __LINE__, "the map image " + baseMapFile + " holds no map");
        // The first map is a provisional choice; ChooseBaseMap() may replace it once centre and
        // detail are known. Without a product the key is 0.
        baseMap_.Open(HasProduct() ? GetProduct().GetCode() : 0, image, names.front());
        baseMapName_ = names.front();
        baseMapFile_ = baseMapFile;
    }
    // What was collected for the former map is dropped with it: detail maps, coverage and the
    // uncovered region. The next drawing is therefore a full one.
    detailMaps_.clear();
    fullRenderNeeded_ = true;
    uncovered_ = pal::gui::Region_t();
    baseIsDetail_ = false;
    coverageAreas_.clear();
}

void Window_t::ChooseBaseMap()
{
    // An image holding several maps shows the one whose box holds the centre and whose finest
    // level suits the view best.
    if (!baseMap_.IsOpen() || !baseImage_) return;
    const mpl::ImageLocation_t& image = *baseImage_;
    const std::vector<std::string>& names = image.MapNames();
    // With a single map there is nothing to choose between.
    if (names.size() < 2) return;
    const geo::Position_t centre = GetProjector().GetCenter();
    const int wanted = GetProjector().GetAdjustedDetailBits();
    // The maps of the image are looked at again only when the view moved or changed its detail.
    const std::tuple<std::int32_t, std::int32_t, int> view{centre.GetLatitude(), centre.GetLongitude(), wanted};
    if (chosenFor_ == view) return;
    // Noted before the search, so a view for which no map fits is not searched again at every
    // call.
    chosenFor_ = view;
    std::string best;
    int bestDistance = 1 << 30;
    for (const std::string& name : names) {
        // Candidates are opened in a local map, so the one on display is untouched until a better
        // one is found.
        mpl::Map_t m;
        try {
            m.Open(baseMap_.GetMapKey(), image, name);
        } catch (const glo::Exception_t&) {
            // A map that cannot be opened drops out of the choice without ending it.
            continue;
        }
        const geo::Box_t b = m.GetBoundingBox();
        // A centre exactly on the north or south edge counts as inside.
        if (b.IsEmpty() || b.North() < centre.GetLatitude() || b.South() > centre.GetLatitude() ||
            !b.ContainsLongitude(centre.GetLongitude()))
            continue;
        const int d = std::abs(int(m.FinestLevelBits()) - wanted);
        // The comparison is strict, so on a tie the map listed first wins: with 22 bits wanted,
        // maps of 24 and 20 bits are both 2 away and the earlier one stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    // When no map holds the centre, the present one remains.
    if (best.empty() || best == baseMapName_) return;
    baseMapName_ = best;
    fullRenderNeeded_ = true;
    baseMap_.Open(baseMap_.GetMapKey(), image, best);
}

bool Window_t::DemWanted() const
{
    // A choice made for this window overrides the setting; without settings the answer is no.
    if (demWanted_) return *demWanted_;
    const Registry_t* settings = GetRegistry();
    return settings && settings->displayDemShading.Get();
}

geo::Box_t Window_t::GetProductBox() const
{
    const tdb::Product_t& product = GetProduct();
    if (!product.GetBox().IsEmpty()) return product.GetBox();
    // With neither a product box nor an open base map there is no extent to give. SetProduct() and
    // SetProductKeepView() therefore ask only while the base map is open.
    if (!baseMap_.IsOpen()) throw glo::Assert_t("MAP_Window", __LINE__);
    return baseMap_.GetBoundingBox();
}

// --- colour scheme

void Window_t::ApplyColorScheme(const int& scheme)
{
    // Runs even when this window already has the scheme: the styles are shared by the process, and
    // the call costs little when they are in force.
    ApplySchemeStyles(scheme);
    // The names take the scheme's colours: by night light text without the halo of the day.
    SetLabelColorScheme(scheme == 0 ? 0 : 1);
    // The window starts with the current scheme, so applying that same one at creation asks for no
    // redraw.
    if (scheme != colorScheme_) {
        colorScheme_ = scheme;
        fullRenderNeeded_ = true;
        redrawPending_ = true;
        if (HasWindow()) Invalidate(true);
    }
}

void Window_t::Redraw()
{
    fullRenderNeeded_ = true;
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

// --- maps of the product

std::string Window_t::ProductMapImage(std::uint32_t number) const
{
    char digits[16];
    // Pads with zeros to at least eight digits: 1234 gives 00001234.img. The largest 32-bit number
    // has ten digits, which the buffer also holds.
    std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(number));
    return GetProduct().GetMapImageFolder() + "/" + digits + ".img";
}

std::vector<OpenedMap_t> Window_t::OpenMapsInBox(const geo::Circle_t& circle, const thr::Event_t* terminate) const
{
    const geo::Box_t box(circle);
    const tdb::Product_t& product = GetProduct();
    std::vector<OpenedMap_t> maps;
    for (const auto& [id, region] : product.GetRegions()) {
        // Only leaf regions are looked at as maps; null entries and other kinds of region are
        // passed over.
        if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
        const tdb::BoundingBox_t& b = region->GetBoundingBox();
        // A box whose north lies below its south covers nothing and is skipped.
        if (b.GetNorth() < b.GetSouth()) continue;
        // Latitudes are limited to 2^30 either way before the box is built; longitudes go in
        // unchanged, east before west.
        const geo::Box_t rb(std::clamp(b.GetNorth(), -(1 << 30), 1 << 30), std::clamp(b.GetSouth(), -(1 << 30), 1 << 30),
                            b.GetEast(), b.GetWest());
        if (!rb.Intersects(box)) continue;
        // Asked just before the costly opening of a map; waiting 0 looks at the event without
        // blocking. The exception discards the maps opened so far.
        if (terminate && terminate->Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        OpenedMap_t opened;
        try {
            // The maps are handed out and outlive the caller's wait: they never keep its event.
            const mpl::ImageLocation_t image(ProductMapImage(id), true, "", nullptr);
            if (image.MapNames().empty()) continue;
            opened.map.Open(product.GetCode(), image, image.MapNames().front());
        } catch (const glo::Terminate_t&) {
            // Caught ahead of the general handler, so that a request to stop is not mistaken for a
            // map that fails to open and merely skipped.
            throw;
        } catch (const glo::Exception_t&) {
            continue;
        }
        opened.points = WantsPoints(opened.map);
        opened.lines = WantsLines(opened.map);
        opened.areas = WantsAreas(opened.map);
        maps.push_back(std::move(opened));
    }
    return maps;
}

glo::Optional_t<double> Window_t::GetElevation(const geo::Position_t& position)
{
    const tdb::Product_t& product = GetProduct();
    const bool dem = product.GetDisplayFlag2() != 0 || (baseMap_.IsOpen() && baseMap_.HasDem());
    // Without elevation data in the product or the base map, the result stays unset and no map is
    // opened.
    if (!dem) return {};
    const MDB_position_type at{position.GetLatitude(), position.GetLongitude()};
    // Detail maps already loaded are asked first, as they need no file to be opened; the first one
    // with a value decides.
    for (auto& [id, entry] : detailMaps_) {
        if (!entry.usable) continue;
        const glo::Optional_t<double> e = entry.map.GetElevation(at);
        if (e.IsSet()) return e;
    }
    // A circle of radius 0 limits the search to maps whose box meets the position itself. With no
    // event given, this search cannot be stopped from outside.
    for (OpenedMap_t& m : OpenMapsInBox(geo::Circle_t(position, 0), nullptr)) {
        const glo::Optional_t<double> e = m.map.GetElevation(at);
        if (e.IsSet()) return e;
    }
    // The base map comes last, so a detail map's value wins over it.
    if (baseMap_.IsOpen()) return baseMap_.GetElevation(at);
    return {};
}

// --- input quiet

bool Window_t::WaitQuiet(std::uint32_t milliseconds)
{
    InputProbe_t::Scope_t scope;
    const auto start = std::chrono::steady_clock::now();
    const QWidget* widget = GetWidget();
    for (;;) {
        for (const HeldInput_t& in : InputProbe_t::Peek()) {
            // Input of a recognised kind ends the wait whichever window it is for. Input of kind
            // kOther ends it only when meant for this widget, or when there is no widget to
            // compare with.
            if (in.kind != HeldInput_t::Kind_t::kOther || !widget) return false;
            if (InputProbe_t::IsFor(in, widget)) return false;
        }
        // A millisecond's rest between looks keeps the wait from taking a whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The time is checked after a look and a rest, so even a wait of 0 milliseconds looks for
        // held input once before it reports quiet.
        if (elapsed >= std::chrono::milliseconds(milliseconds)) return true;
    }
}

} // namespace map
