#include "DemoCardImage.h"

#include "DemoImage.h"

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Map.h"
#include "mdr/MDR_Trimmer.h"
#include "pal/PAL_CodePage.h"
#include "support/SUP_ImageBuilder.h"
#include "vdx/VDX_CardImage.h"
#include "win/WIN_SmartTempFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

namespace {

namespace fs = std::filesystem;

// Every byte of a file of an image.
std::string ReadImageFile(const std::shared_ptr<ImageFiles_t>& image, const std::string& name)
{
    MDB_map_location location;
    location.image = image;
    MDB_file_ptr file;
    if (MDB_file_open(location, &file, name) != MDB_OK) throw std::runtime_error("cannot open " + name);
    std::string bytes(file->size, '\0');
    for (std::uint32_t at = 0; at < file->size;) {
        const std::uint32_t n = std::min<std::uint32_t>(65536, file->size - at);
        if (MDB_file_read_at(file, at, bytes.data() + at, n) != MDB_OK) throw std::runtime_error("cannot read " + name);
        at += n;
    }
    return bytes;
}

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An index opened over the files of an image, its names read from the maps of the image.
struct ImageIndex_t {
    std::shared_ptr<ImageFiles_t> image;
    MDB_mdr_type mdr;
    std::map<std::uint32_t, std::unique_ptr<MDB_map_type>> maps;  // by map number
    bool open = false;

    ImageIndex_t(std::shared_ptr<ImageFiles_t> files, const std::string& name) : image(std::move(files))
    {
        MDB_map_location location;
        location.image = image;
        const auto& names = image->FileNames();
        const bool srt = std::find(names.begin(), names.end(), name + ".SRT") != names.end();
        if (MDB_mdr_open(&mdr, name.c_str(), srt ? name.c_str() : nullptr, location) != MDB_OK)
            throw std::runtime_error("the search index " + name + ".MDR does not open");
        open = true;
        MDB_mdr_set_label_source(&mdr, &ImageIndex_t::Label, this);
    }
    ~ImageIndex_t()
    {
        for (auto& [n, m] : maps)
            if (m) MDB_close_map(m.get());
        if (open) MDB_mdr_close(&mdr);
    }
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
            map = std::move(m);
        }
        return MDB_lbl_read_text(map.get(), label, buffer, length, flags);
    }
};

} // namespace

BuildResult_t BuildDeviceImage(const std::string& mapFolder, std::vector<std::uint32_t> ids, const std::string& imagePath)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) throw std::runtime_error("no maps chosen");
    std::vector<support::ImageFile_t> files;
    for (std::uint32_t id : ids) {
        char name[16];
        std::snprintf(name, sizeof name, "%08u", id);
        auto map = std::make_shared<ImageFiles_t>(mapFolder + "/" + name + ".img");
        for (const std::string& f : map->FileNames()) files.push_back({f, ReadImageFile(map, f)});
    }
    // A family without a search index sends its maps without one.
    const std::string indexPath = mapFolder + "/SEARCH.img";
    BuildResult_t result;
    if (fs::exists(indexPath)) {
        auto indexImage = std::make_shared<ImageFiles_t>(indexPath);
        ImageIndex_t index(indexImage, "SEARCH");
        // The index trimmed to the maps, staged in the program's private folder.
        const win::SmartTempFile_t trimmed(win::GetTempFolder(), "mdr");
        mdr::Trimmer_t(index.mdr).Trim(trimmed.GetName(), ids, nullptr, nullptr);
        files.push_back({"00000001.MDR", ReadHostFile(trimmed.GetName())});
        files.push_back({"00000001.SRT", ReadImageFile(indexImage, "SEARCH.SRT")});
        result.withIndex = true;
    }
    support::ImageOptions_t options;
    options.description = "Velmor maps";
    support::WriteImage(imagePath, files, options);
    result.maps = ids.size();
    result.bytes = fs::file_size(imagePath);
    return result;
}

SendResult_t SendMapsToCard(const std::string& mapFolder, std::vector<std::uint32_t> ids, const std::string& card,
                            const vdx::CopyProgress_t& progress)
{
    const win::SmartTempFile_t staged(win::GetTempFolder(), "img");
    const BuildResult_t built = BuildDeviceImage(mapFolder, std::move(ids), staged.GetName());
    vdx::CopyImageToDrive(staged.GetName(), card, progress);
    SendResult_t result;
    result.maps = built.maps;
    result.bytes = built.bytes;
    result.withIndex = built.withIndex;
    result.image = vdx::FindImage(card);
    return result;
}

int RunSendMaps(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    if (argc < 2) {
        err << "usage: velmor-demo send-maps DIR CARD [MAP...]\n";
        return 2;
    }
    try {
        const std::string maps = std::string(argv[0]) + "/product/maps", card = argv[1];
        std::vector<std::uint32_t> ids, all;
        {
            ImageIndex_t index(std::make_shared<ImageFiles_t>(maps + "/SEARCH.img"), "SEARCH");
            for (std::uint32_t n = 1; n <= index.mdr.sec[1].count; ++n) {
                std::uint32_t id = 0;
                if (MDB_mdr_get_map_id(&index.mdr, n, &id) == MDB_OK) all.push_back(id);
            }
        }
        for (int i = 2; i < argc; ++i) {
            const unsigned long n = std::stoul(argv[i]);
            if (n == 0 || n > all.size()) throw std::runtime_error(std::string("no map ") + argv[i] + " in the product");
            ids.push_back(all[n - 1]);
        }
        if (ids.empty()) ids = all;
        const SendResult_t sent = SendMapsToCard(maps, ids, card, nullptr);
        out << "sent " << sent.maps << " of " << all.size() << " maps (" << sent.bytes << " bytes) to " << sent.image << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "velmor-demo send-maps: " << e.what() << "\n";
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
        out << maps.size() << " maps:";
        for (const std::string& m : maps) out << " " << m;
        out << "\n";
        if (indexes.empty()) {
            out << "no search index\n";
            return 0;
        }
        ImageIndex_t index(image, indexes.front());
        const std::string text = argc > 1 ? pal::FromUtf8(1252, argv[1]) : std::string();
        char name[160];
        MDB_mdr_search_type ws;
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
