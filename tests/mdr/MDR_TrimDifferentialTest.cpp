// The trimmed index against its source: every search over an index trimmed to some maps finds
// what the same search over the source finds when it is limited to those maps (names and
// maps, in order), on the sample index in byte order and in a Latin sort table; and the trimmed
// index's structure: records that fill their sections, references that stay in range, streets
// that start their name once.
#include "mdr/MDR_Trimmer.h"

#include "MDR_TrimCheck.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

using support::Bytes_t;
using support::MemImage_t;

namespace {

// The names of the maps' labels, as a map product would give them.
struct Labels_t {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> byIdAndLabel;
    std::vector<std::uint32_t> idOfNumber;  // 1-based map number -> id
};

int LabelOf(void* user, std::uint32_t map, std::uint32_t label, char* buffer, int length, std::uint32_t)
{
    const auto* l = static_cast<const Labels_t*>(user);
    if (map == 0 || map > l->idOfNumber.size()) return 1;
    auto it = l->byIdAndLabel.find({l->idOfNumber[map - 1], label & 0x3FFFFF});
    if (it == l->byIdAndLabel.end()) return 1;
    std::snprintf(buffer, static_cast<std::size_t>(length), "%s", it->second.c_str());
    return 0;
}

struct Trimmed_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    Labels_t labels;
    ~Trimmed_t() { MDB_mdr_close(&mdr); }
};

} // namespace

TEST(MdrTrimDifferential, SearchesOverTheKeptMapsOfTheSample)
{
    // In byte order and a Latin sort table; streets without and with partial-name fields (the
    // trim adds them, or keeps them), and street lists by place as references to the streets
    // (the trim writes them as whole records).
    struct Variant_t {
        bool latin, partial, compact;
    };
    for (const Variant_t& v : {Variant_t{false, false, false}, Variant_t{true, false, false}, Variant_t{false, true, false},
                               Variant_t{true, true, false}, Variant_t{true, true, true}}) {
        const bool latin = v.latin;
        SCOPED_TRACE(std::string(latin ? "Latin" : "bytes") + (v.partial ? ", partial-name fields" : "") + (v.compact ? ", compact" : ""));
        support::SearchIndexContent_t content = support::SampleSearchContent();
        content.perMapBlocks = true;
        content.partialFields = v.partial;
        content.compactStreetLists = v.compact;
        // The compact lists' flag bits 15 and 16 would meet the prefix-group numbers of
        // sections 21 and 22: that index narrows its searches with name indexes instead.
        content.prefixBlocks = !v.compact;
        if (latin) content.srt = support::BuildSrt({support::LatinSrtSection()});
        auto image = std::make_shared<MemImage_t>();
        image->Put("INDEX.MDR", support::BuildSearchIndex(content));
        if (latin) image->Put("INDEX.SRT", Bytes_t(content.srt.begin(), content.srt.end()));
        MDB_mdr_type source;
        ASSERT_EQ(MDB_mdr_open(&source, "INDEX", latin ? "INDEX" : nullptr, MemImage_t::Location(image)), MDB_OK);
        Labels_t labels;
        for (const auto& c : content.cities) labels.byIdAndLabel[{content.mapIds[c.map - 1], c.label}] = c.name;
        for (const auto& s : content.streets) labels.byIdAndLabel[{content.mapIds[s.map - 1], s.label}] = s.name;
        for (const auto& p : content.pois) labels.byIdAndLabel[{content.mapIds[p.map - 1], p.label}] = p.name;

        for (const std::vector<std::uint32_t>& keep : {std::vector<std::uint32_t>{1}, {2}, {3}, {1, 3}, {2, 3}, {1, 2, 3}}) {
            std::vector<std::uint32_t> ids, keptIds;
            for (std::uint32_t m : keep) ids.push_back(content.mapIds[m - 1]);
            char path[] = "/tmp/mdr-diff-XXXXXX";
            const int fd = mkstemp(path);
            ASSERT_GE(fd, 0);
            close(fd);
            {
                mdr::Trimmer_t t(source);
                try {
                    t.Trim(path, ids, nullptr, nullptr);
                } catch (const mdr::Exception_t& e) {
                    FAIL() << "trim: " << e.GetModule() << " line " << e.GetLine() << " " << e.what();
                }
            }
            std::ifstream in(path, std::ios::binary);
            Trimmed_t trimmed;
            trimmed.image->Put("TRIM.MDR", Bytes_t(std::istreambuf_iterator<char>(in), {}));
            std::remove(path);
            if (latin) trimmed.image->Put("TRIM.SRT", Bytes_t(content.srt.begin(), content.srt.end()));
            ASSERT_EQ(MDB_mdr_open(&trimmed.mdr, "TRIM", latin ? "TRIM" : nullptr, MemImage_t::Location(trimmed.image)), MDB_OK);
            mdrtest::CheckStructure(&trimmed.mdr, static_cast<std::uint32_t>(keep.size()));
            trimmed.labels = labels;
            trimmed.labels.idOfNumber = ids;
            MDB_mdr_set_label_source(&trimmed.mdr, LabelOf, &trimmed.labels);
            mdrtest::CheckNameStarts(&trimmed.mdr);
            mdrtest::CompareWithSource(&source, &trimmed.mdr, keep, content.mapIds, ids, {"", "A", "B", "Ma", "Mi", "R", "C", "H", "Q"});
        }
        MDB_mdr_close(&source);
    }
}
