/*
 * Writes chosen maps of a demo product to a card drive and lists what a finished image holds.
 * RunSendMaps finds the product whose maps lie in the demo folder, turns the map numbers into a
 * vdx::MapChoice_t through ChooseMaps and passes it to the map builder. RunShowImage opens the
 * image's files and prints its maps; if there is a search index, it goes through ImageIndex_t to
 * print up to 20 streets, whose names are read from the maps themselves as the search needs them.
 */
#include "DemoCardImage.h"

#include "DemoImage.h"

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Map.h"
#include "DemoTown.h"
#include "VDX_MapBuilder.h"
#include "pal/PAL_CodePage.h"
#include "pal/PAL_Folders.h"
#include "tdb/TDB_ProductDir.h"
#include "thr/THR_Event.h"
#include "win/WIN_FileMetaData.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

namespace {

// An index opened over the files of an image, its names read from the maps of the image.
struct ImageIndex_t {
    // Shared with the locations given to the index and the maps, which are opened from these
    // files.
    std::shared_ptr<ImageFiles_t> image;
    MDB_mdr_type mdr;
    // Filled by Label on first use. An entry stays null when its map could not be opened.
    std::map<std::uint32_t, std::unique_ptr<MDB_map_type>> maps;  // by map number
    bool open = false;

    ImageIndex_t(std::shared_ptr<ImageFiles_t> files, const std::string& name) : image(std::move(files))
    {
        MDB_map_location location;
        location.image = image;
        const auto& names = image->FileNames();
        // The .SRT file is optional; without it the index is opened with a null sort name.
        const bool srt = std::find(names.begin(), names.end(), name + ".SRT") != names.end();
        if (MDB_mdr_open(&mdr, name.c_str(), srt ? name.c_str() : nullptr, location) != MDB_OK)
            throw std::runtime_error("the search index " + name + ".MDR does not open");
        open = true;
        // The index keeps this object's address for its callbacks, so the object must stay where
        // it is until the index is closed.
        MDB_mdr_set_label_source(&mdr, &ImageIndex_t::Label, this);
    }
    ~ImageIndex_t()
    {
        // The null test is needed because Label creates the entry before it tries to open the map.
        for (auto& [n, m] : maps)
            if (m) MDB_close_map(m.get());
        if (open) MDB_mdr_close(&mdr);
    }
    // The index calls this for a label's text, with the object passed as user. The map number
    // leads to a map id and that to a file name of at least eight digits: id 4711 opens
    // "00004711". The map stays open for later labels; 1 is returned when it cannot be found or
    // opened.
    static int Label(void* user, std::uint32_t number, std::uint32_t label, char* buffer, int length, std::uint32_t flags)
    {
        auto* self = static_cast<ImageIndex_t*>(user);
        auto& map = self->maps[number];
        if (!map) {
            std::uint32_t id = 0;
            if (MDB_mdr_get_map_id(&self->mdr, number, &id) != MDB_OK) return 1;
            char name[16];
            std::snprintf(name, sizeof name, "%08u", id);
            MDB_map_location location;
            location.image = self->image;
            auto m = std::make_unique<MDB_map_type>();
            if (MDB_open_map(m.get(), name, nullptr, location) != MDB_OK) return 1;
            // Stored only once it is open, so the destructor closes opened maps alone and a failed
            // one is tried again at the next label.
            map = std::move(m);
        }
        return MDB_lbl_read_text(map.get(), label, buffer, length, flags);
    }
};

// Moravel's language file beside the program (or in its prefix's shared folder), of the program's own version: the map builder's
// texts (the demo itself opens the catalogue with Tarvik's).
std::unique_ptr<win::ResourceModule_t> MoravelTexts()
{
    const std::string program = win::GetModuleFileName(win::GetModuleHandle());
    return win::ResourceModule_t::Open(pal::FindProgramFile(program, "Moravel_LANG.res"), win::FileMetaData_t(program).GetVersion());
}

// The product of the folder among those its registry lists.
const app::ProductMaps_t& FolderProduct(const std::vector<app::ProductMaps_t>& products, const std::string& mapFolder)
{
    // Returns a reference into products, so the caller's vector must outlive it.
    if (products.empty()) throw std::runtime_error("the folder holds no product with maps");
    std::error_code ec;
    for (const app::ProductMaps_t& p : products)
        if (std::filesystem::equivalent(p.mapFolder, mapFolder, ec)) return p;
    throw std::runtime_error("no product of the folder has its maps in " + mapFolder);
}

} // namespace

// Map numbers count from 1 in the product's order, so "3" picks maps[2]. An empty list picks all
// maps.
vdx::MapChoice_t ChooseMaps(const app::ProductMaps_t& product, const std::vector<std::string>& numbers)
{
    vdx::MapChoice_t choice;
    for (const std::string& text : numbers) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(text.c_str(), &end, 10);
        // Refuses "12x" because parsing stops at the x, and "-1" because strtoul turns it into a
        // huge number above the map count.
        if (text.empty() || *end != '\0' || n == 0 || n > product.maps.size())
            throw std::runtime_error("no map " + text + " in the product (it has " + std::to_string(product.maps.size()) + ")");
        const app::MapEntry_t& m = product.maps[n - 1];
        choice.maps.insert(udb::Map_t(product.code, m.id, m.name));
    }
    if (numbers.empty())
        for (const app::MapEntry_t& m : product.maps) choice.maps.insert(udb::Map_t(product.code, m.id, m.name));
    // Made after the loops because its name is derived from the complete choice.
    udb::MapSet_t set;
    set.UpdateName(choice.maps);
    choice.sets.push_back(set);
    return choice;
}

int RunSendMaps(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    // argv[0] is the demo folder and argv[1] the card; whatever follows is a list of map numbers.
    if (argc < 2) {
        err << "usage: velmor-demo send-maps DIR CARD [MAP...]\n";
        return 2;
    }
    try {
        const DemoLayout_t layout(argv[0]);
        std::error_code ec;
        if (!std::filesystem::is_directory(layout.folder + "/product/maps", ec) ||
            !std::filesystem::is_directory(layout.registry, ec))
            throw std::runtime_error(layout.folder + " holds no map product (make one with velmor-mapgen EXTRACT " + layout.folder + ")");
        ::setenv("VELMOR_REGISTRY_DIR", layout.registry.c_str(), 1);
        // Must be declared before useTexts: locals are destroyed in reverse, so the builder lets
        // go of the texts before the module is freed.
        const std::unique_ptr<win::ResourceModule_t> texts = MoravelTexts();
        // The builder's texts come from the module until it goes, whichever way this block ends.
        struct BuilderTexts_t {
            explicit BuilderTexts_t(win::ResourceModule_t* module) { vdx::UseBuilderTexts(module); }
            ~BuilderTexts_t() { vdx::UseBuilderTexts(nullptr); }
            BuilderTexts_t(const BuilderTexts_t&) = delete;
            BuilderTexts_t& operator=(const BuilderTexts_t&) = delete;
        } const useTexts(texts.get());
        const std::vector<app::ProductMaps_t> products = app::ListProductMaps(tdb::ProductDir_t::Instance());
        const app::ProductMaps_t& product = FolderProduct(products, layout.folder + "/product/maps");
        const vdx::MapChoice_t choice = ChooseMaps(product, std::vector<std::string>(argv + 2, argv + argc));
        const thr::Event_t never(true, false);
        const vdx::DriveSent_t sent = vdx::SendMapsToDrive(choice, argv[1], never, nullptr, nullptr);
        out << "sent " << sent.maps << " of " << product.maps.size() << " maps (" << sent.bytes << " bytes"
            << (sent.withIndex ? ", with their search index" : ", without a search index") << ") to " << sent.image << "\n";
        return 0;
    } catch (const std::exception& e) {
        // An exception may carry an empty text; the folder is named then, so the user still gets a
        // message.
        const std::string why = e.what();
        err << "velmor-demo send-maps: " << (why.empty() ? "the maps could not be sent (" + std::string(argv[0]) + ")" : why) << "\n";
        return 1;
    }
}

int RunShowImage(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    if (argc < 1 || argc > 2) {
        err << "usage: velmor-demo show-image IMAGE [TEXT]\n";
        return 2;
    }
    try {
        auto image = std::make_shared<ImageFiles_t>(argv[0]);
        const std::vector<std::string> maps = image->NamesWith(".TRE"), indexes = image->NamesWith(".MDR");
        out << maps.size() << (maps.size() == 1 ? " map:" : " maps:");
        for (const std::string& m : maps) out << " " << m;
        out << "\n";
        // An image without an index is a valid result, so the status is 0.
        if (indexes.empty()) {
            out << "no search index\n";
            return 0;
        }
        ImageIndex_t index(image, indexes.front());
        // The index is searched in code page 1252, so the UTF-8 argument is converted on the way
        // in and the street names on the way out.
        const std::string text = argc > 1 ? pal::FromUtf8(1252, argv[1]) : std::string();
        char name[160];
        MDB_mdr_search_type ws;
        // The search writes each street's name into this buffer, so a name has to be printed
        // before the next call overwrites it.
        ws.name = name;
        ws.name_length = sizeof name;
        ws.flags = text.empty() ? MDB_MDR_MODE_AT : MDB_MDR_MODE_PREFIX;
        int st = MDB_mdr_street_first(&index.mdr, text.c_str(), &ws, 0);
        int shown = 0;
        for (; st == MDB_OK && shown < 20; ++shown, st = MDB_mdr_street_next(&index.mdr, &ws)) {
            std::uint32_t id = 0;
            MDB_mdr_get_map_id(&index.mdr, ws.map, &id);
            out << "street " << pal::ToUtf8(1252, name) << " (map " << id << ")\n";
        }
        // Also reached when the first search call fails, since the loop then never runs.
        if (shown == 0) {
            out << "no street found" << (text.empty() ? "" : " for " + std::string(argv[1])) << "\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "velmor-demo show-image: " << e.what() << "\n";
        return 1;
    }
}

} // namespace demo
