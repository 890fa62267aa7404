#ifndef PRT_TESTTABLES_H
#define PRT_TESTTABLES_H
// Tables for the printing tests: numbered rows under a header, and the unit of the driving
// directions (paddings 4 and 3 times the point size, margins 200, 100, 200, 100).
#include "prt/PRT_PrintUnit.h"

#include <string>

namespace prttest {

constexpr std::int32_t kPointSize = 10;

inline pal::gui::LogFont_t PrintLogFont()
{
    pal::gui::LogFont_t lf;
    lf.faceName = "DejaVu Sans";
    return lf;
}

inline prt::PrintUnit_t DirectionsUnit() { return prt::PrintUnit_t(4, 3, 200, 100, 200, 100); }

// Columns "No.", "Instruction", "Distance" and rows "1", "Row 1 turn left", "1.5 km", ...
inline void FillDirections(prt::PrintJob_t& job, int rows, int extraColumns = 0)
{
    const int columns = 3 + extraColumns;
    job.HeaderColumns().assign(static_cast<std::size_t>(columns), {});
    job.BodyColumns().assign(static_cast<std::size_t>(columns), {});
    job.ColumnInfos().assign(static_cast<std::size_t>(columns), {});
    job.ColumnInfos()[0].align = prt::kTaRight;
    job.ColumnInfos()[2].align = prt::kTaRight;
    for (int c = 0; c < columns; ++c) {
        const std::string head = c == 0 ? "No." : c == 1 ? "Instruction" : c == 2 ? "Distance" : "Note" + std::to_string(c);
        job.HeaderColumns()[static_cast<std::size_t>(c)].push_back({head});
        for (int r = 1; r <= rows; ++r) {
            const std::string n = std::to_string(r);
            const std::string text = c == 0 ? n : c == 1 ? "Row" + n + " turn left" : c == 2 ? n + ".5 km" : "Remark " + n + " column " + std::to_string(c);
            job.BodyColumns()[static_cast<std::size_t>(c)].push_back({text});
        }
    }
}

} // namespace prttest

#endif
