// Writes the seed corpus of the trimmer's fuzz target (not a fuzz target): the sample index with
// blocks per map with prefix blocks, with name indexes, with neither, and with partial-name
// fields and compact street lists, each with a few choices of kept maps.
//   make_mdr_seeds fuzz/corpus/mdr_trim

#include "support/SUP_MapSearch.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_mdr_seeds FOLDER\n";
        return 2;
    }
    int n = 0;
    // Layouts 0 to 2: prefix blocks, name indexes, neither; 3: streets with partial-name fields
    // and street lists by place as references.
    for (int layout = 0; layout < 4; ++layout) {
        support::SearchIndexContent_t content = support::SampleSearchContent();
        content.perMapBlocks = true;
        content.prefixBlocks = layout == 0;
        content.nameIndexes = layout == 1 || layout == 3;
        content.partialFields = content.compactStreetLists = layout == 3;
        const support::Bytes_t index = support::BuildSearchIndex(content);
        for (std::uint8_t keep : {0x1, 0x2, 0x5, 0x7}) {
            std::ofstream out(std::string(argv[1]) + "/sample-" + std::to_string(n++), std::ios::binary);
            out.put(static_cast<char>(keep));
            out.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
        }
    }
    return 0;
}
