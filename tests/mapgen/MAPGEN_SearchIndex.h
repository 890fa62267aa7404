#ifndef TESTS_MAPGEN_MAPGEN_SEARCHINDEX_H
#define TESTS_MAPGEN_MAPGEN_SEARCHINDEX_H
// The search index of an extract's search content as one map over the whole world would have
// it, built in memory and opened for the tests.

#include "MapgenSearch.h"

#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/reading/MDB_Status.h"
#include "support/SUP_MapFiles.h"

#include <memory>
#include <string>

struct MapgenTestIndex_t {
    support::SearchIndexContent_t content;
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_mdr_type mdr;
    bool open = false;

    MapgenTestIndex_t(const mapgen::SearchData_t& data, const std::string& fallbackCountry)
    {
        support::RnMap_t plan;
        plan.number = 78000001;
        plan.north = 0x7FFFFFFF;
        plan.east = 0x7FFFFFFF;
        plan.south = -0x7FFFFFFF;
        plan.west = -0x7FFFFFFF;
        content = mapgen::SearchContent(data, {plan}, fallbackCountry);
        image->Put("SEARCH.MDR", support::BuildSearchIndex(content));
        image->Put("SEARCH.SRT", support::Bytes_t(content.srt.begin(), content.srt.end()));
        open = MDB_mdr_open(&mdr, "SEARCH", "SEARCH", support::MemImage_t::Location(image)) == MDB_OK;
    }
    ~MapgenTestIndex_t()
    {
        if (open) MDB_mdr_close(&mdr);
    }
    MapgenTestIndex_t(const MapgenTestIndex_t&) = delete;
    MapgenTestIndex_t& operator=(const MapgenTestIndex_t&) = delete;
};

#endif
