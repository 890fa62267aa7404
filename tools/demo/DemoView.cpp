// DemoView.cpp - velmor-demo view and render.

#include "DemoView.h"

#include "DemoTown.h"

#include "map/MAP_Constants.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"
#include "pal/gui/PAL_Application.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"

#include <QImage>

#include <cstdlib>
#include <memory>
#include <vector>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace demo {

// Both constants measure one full circle of the earth, in semicircles and in metres. One metre is
// thus about 107.35 units, and 10 metres per pixel give a scale of about 1073.5.
double ScaleOfMetresPerPixel(double metres) { return metres * 4294967296.0 / 40007863.0; }

// Reads the folder's own hives, builds a catalogue from them and shows its first product that is
// not the built-in one. RunView and RunRender both call it once their window exists, and both
// leave its exceptions to their caller.
void OpenFolderProduct(map::Window_t& window, const std::string& folder)
{
    const DemoLayout_t layout(folder);
    if (!std::filesystem::exists(layout.registry + "/machine-registry.db"))
        throw std::runtime_error("No product registry in " + layout.registry + " (make it with: velmor-demo make " + folder + ")");
    // The window keeps the views of its products in the process's own catalogue.
    ::setenv("VELMOR_REGISTRY_DIR", layout.registry.c_str(), 0);
    // The folder's own catalogue, so that products of several folders can be opened in one run.
    struct Catalogue_t {
        // The catalogue is built on a reference to the registry. Members are destroyed in reverse
        // order, so with the registry first it outlives the products that use it.
        std::unique_ptr<tdb::Registry_t> registry;
        std::unique_ptr<tdb::ProductDir_t> products;
    };
    // Static, so each opened catalogue lives until the process ends and its products stay valid
    // after this function returns.
    static std::vector<std::unique_ptr<Catalogue_t>> catalogues;
    auto c = std::make_unique<Catalogue_t>();
    // The product registration is opened for reading only, while the settings key is opened with
    // the creator, so a folder without saved settings can be opened too.
    const win::RegKey_t maker(MachineHive(layout), "Software\\Velmor", win::RegKey_t::KeyReader_t());
    const win::RegKey_t settings(UserHive(layout), "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t());
    c->registry = std::make_unique<tdb::Registry_t>(maker, settings);
    c->products = std::make_unique<tdb::ProductDir_t>(*c->registry);
    for (const auto& [code, product] : *c->products) {
        if (code == tdb::ProductDir_t::kBuiltInCode) continue;
        if (c->registry->HasInstallDir()) window.SetLogoFolder(c->registry->GetInstallDir());
        window.OnProductChanged(product, product.GetName(), "");
        // Only the pointer moves into the list. The catalogue stays where it is in memory, so the
        // product just given to the window keeps its address. The return must follow at once,
        // since c is empty now and the loop runs over its products.
        catalogues.push_back(std::move(c));
        return;
    }
    // A registration whose product file is gone says so, as Tarvik does at its start.
    for (const tdb::ProductDir_t::LeftOut_t& l : c->products->LeftOut())
        if (l.reason == tdb::ProductDir_t::LeftOut_t::kFileMissing)
            throw std::runtime_error("The registered product file " + l.productFile + " is missing");
    throw std::runtime_error("The catalogue of " + layout.registry + " lists no product");
}

namespace {

// Splits at the first separator and wants a complete number on each side: "1024x768" gives 1024
// and 768, while "1024x" and "10x20px" are refused. On failure a and b may already have been
// changed, so callers should use them only after true.
bool ViewParsePair(const std::string& text, char separator, double& a, double& b)
{
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    char* end = nullptr;
    const std::string first = text.substr(0, at), second = text.substr(at + 1);
    a = std::strtod(first.c_str(), &end);
    if (end == first.c_str() || *end) return false;
    b = std::strtod(second.c_str(), &end);
    return end != second.c_str() && !*end;
}

// The demo's map window: pan steps are quick enough to draw fully while the map is dragged.
class DemoMapWindow_t : public map::Window_t {
public:
    DemoMapWindow_t() : map::Window_t(false) {}
    // Overrides the window's own choice, so that every step of a drag is drawn in full.
    bool IsQuickDrawing() const override { return false; }
    void UseBaseMap() override { std::cerr << "velmor-demo view: a map of the product is not available\n"; }
};

// Returns the exit code for wrong arguments, so that callers can print the usage and leave in one
// statement.
int ViewUsage()
{
    std::cerr << "usage: velmor-demo view DIR\n"
                 "       velmor-demo render DIR --center LAT,LON --scale METRES_PER_PIXEL --size WxH [--night] [--shade] --png FILE\n";
    return 2;
}

} // namespace

int RunView(int argc, char** argv)
{
    if (argc != 1) return ViewUsage();
    int qtArgc = 1;
    char name[] = "velmor-demo";
    char* qtArgv[] = {name, nullptr};
    // The application comes before any window, as Qt requires. It gets a command line of its own
    // with just the program's name, so DIR is not taken for a Qt option. The arrays are declared
    // first because Qt goes on using them while the application lives.
    pal::gui::Application_t app(qtArgc, qtArgv);
    DemoMapWindow_t window;
    if (!window.CreateMapWindow(nullptr, {100, 100, 1100, 800})) throw std::runtime_error("the map window cannot be made");
    window.SetText("Velmor map");
    // Declared after the window it works on, so the tool is destroyed before the window.
    map::HandTool_t hand(window);
    window.AddTool(&hand);
    window.SetTool(&hand);
    OpenFolderProduct(window, argv[0]);
    window.ListenForIdle();  // hover popups name the features under a resting cursor
    window.Show(true);
    window.SetFocus();
    return app.Run();
}

// Checks all arguments before it creates anything, then opens the product in a window that is
// never shown and saves what it draws. Later options overwrite earlier ones of the same name.
int RunRender(int argc, char** argv)
{
    if (argc < 1) return ViewUsage();
    const std::string folder = argv[0];
    double lat = 0, lon = 0, metres = 0, w = 0, h = 0;
    bool haveCentre = false, night = false, shade = false;
    std::string png;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--center" && more) {
            if (!ViewParsePair(argv[++i], ',', lat, lon) || lat < -90 || lat > 90 || lon < -180 || lon > 180) return ViewUsage();
            haveCentre = true;
        } else if (a == "--scale" && more) {
            metres = std::strtod(argv[++i], nullptr);
            // Written as a negation so that "nan" is refused along with zero, negative numbers and
            // text that is no number, which strtod turns into 0.
            if (!(metres > 0) || metres > 1e7) return ViewUsage();
        } else if (a == "--size" && more) {
            if (!ViewParsePair(argv[++i], 'x', w, h) || w < 16 || h < 16 || w > 8192 || h > 8192) return ViewUsage();
        } else if (a == "--night") {
            night = true;
        } else if (a == "--shade") {
            shade = true;
        } else if (a == "--png" && more) {
            png = argv[++i];
        } else {
            return ViewUsage();
        }
    }
    // Only --png and --size are required here. An accepted width is at least 16, so 0 can only
    // mean that no size was given.
    if (png.empty() || w == 0) return ViewUsage();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char name[] = "velmor-demo";
    char* qtArgv[] = {name, nullptr};
    // The platform choice above must be in the environment before this line, because Qt reads it
    // when the application starts. A platform the user has already set is kept.
    pal::gui::Application_t app(qtArgc, qtArgv);
    map::Window_t window(false);
    if (!window.Create(nullptr, {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)}, pal::gui::kWsPopup))
        throw std::runtime_error("the map window cannot be made");
    window.PreSubclassWindow();
    window.SetDemWanted(shade);
    OpenFolderProduct(window, folder);
    if (night) {
        map::CurrentColorScheme = 1;
        window.ApplyColorScheme(1);
    }
    // Centre and scale are set after the product is opened, so they replace the view that opening
    // it leaves. Without these options that view is what gets drawn.
    if (haveCentre) {
        geo::Position_t c;
        c.SetLatitudeDegrees(lat);
        c.SetLongitudeDegrees(lon);
        window.SetCenter(c);
    }
    if (metres > 0) window.GetScale().SetScale(ScaleOfMetresPerPixel(metres));
    const QImage image = window.RenderImage();
    // The format is named outright, so the file is a PNG whatever its extension.
    if (!image.save(QString::fromStdString(png), "PNG")) throw std::runtime_error("cannot write " + png);
    std::cout << "Rendered " << image.width() << "x" << image.height() << " to " << png << "\n";
    // The maps in view and the notices are asked for after RenderImage, so that they describe the
    // picture just written.
    std::cout << "  maps of the product in view: " << window.GetCoverageAreas().size() << "\n";
    for (const std::string& n : window.GetDrawnNotices()) std::cout << "  notice: " << n << "\n";
    return 0;
}

} // namespace demo
