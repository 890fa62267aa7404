#ifndef TESTS_GPX_GPX_TESTSUPPORT_H
#define TESTS_GPX_GPX_TESTSUPPORT_H
// GPX_TestSupport.h - what the GPX tests share: the real GPX files, running the independent
// readers (python3 with xml.etree or gpxpy, xmllint), and the points of a document in the form
// those readers print.

#include "gpx/GPX_Document.h"

#include <optional>
#include <string>
#include <vector>

namespace gpxtest {

// A wide text of plain ASCII as narrow text, for failure messages.
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// "<source root>/../shared/data/gpx", or $VELMOR_SHARED_DATA/gpx; empty when absent.
std::string RealGpxFolder();
std::vector<std::string> RealGpxFiles();
// A schema source of the language resources: lang/tarvik/schemas/<name>.
std::string SchemaSource(const std::string& name);

struct RunResult_t {
    int status = -1;  // the exit status, -1 when the program could not run
    std::string output;
    std::string errors;
};
// Runs a program by argument vector (no shell), collecting its output.
RunResult_t Run(const std::vector<std::string>& argv);

// One line of gpx_points.py: a list entry ("wpt", "rtept", "trkpt") with its values, or an
// opener ("rte", "trk", "trkseg").
struct Point_t {
    std::string kind;
    double lat = 0;
    double lon = 0;
    std::optional<double> ele;
    std::optional<long long> time;
};
using Points_t = std::vector<Point_t>;

// The points gpx_points.py prints for a file in the mode "etree" or "gpxpy"; nullopt when the
// mode's library is not installed. Fails the test when the script fails.
std::optional<Points_t> IndependentPoints(const std::string& mode, const std::string& path);
// The same listing from a document of ours.
Points_t DocumentPoints(const gpx::Document_t& document);

// Counts of the kinds in a listing ("wpt 2 rte 1 rtept 5 ..."), for messages and comparisons.
std::string Counts(const Points_t& points);
// Compares two listings: same kinds in the same order, positions within `tolerance` degrees,
// elevations within `tolerance` metres, equal times. Returns the first difference, or "".
std::string Compare(const Points_t& expected, const Points_t& actual, double tolerance);

} // namespace gpxtest

#endif
