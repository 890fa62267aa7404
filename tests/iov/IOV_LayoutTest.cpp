// The unit records' bytes read by an independent reader: Python's struct module unpacks each
// record by the field layout of the unit's record types (widths, order, little-endian), and the
// fields must hold what was put in. One table for the waypoint types of fixed size, one for the
// track points and the fixed route and track headers.

#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/iov/IOV_Text.h"
#include "transfertool/iov/IOV_Waypoint.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace iovlayout {

bool HavePython()
{
    return std::system("/usr/bin/python3 -c 'import struct' 2>/dev/null") == 0;
}

// Each line of the input: a struct format and the payload in hex. Each line of the output: the
// unpacked fields joined by '|' (texts as Latin-1, numbers as Python writes them), or "size" when
// the payload's length is not the format's.
std::vector<std::string> Unpack(const std::vector<std::pair<std::string, iol::Frame_t>>& records, const support::TempDir_t& dir)
{
    const std::string script = dir / "unpack.py", input = dir / "records.txt", output = dir / "fields.txt";
    std::ofstream(script) << "import struct, sys\n"
                             "out = open(sys.argv[2], 'w')\n"
                             "for line in open(sys.argv[1]):\n"
                             "    fmt, data = line.split()\n"
                             "    data = bytes.fromhex(data)\n"
                             "    if struct.calcsize(fmt) != len(data):\n"
                             "        out.write('size %d %d\\n' % (struct.calcsize(fmt), len(data)))\n"
                             "        continue\n"
                             "    f = [v.decode('latin-1') if isinstance(v, bytes) else repr(v) for v in struct.unpack(fmt, data)]\n"
                             "    out.write('|'.join(f) + '\\n')\n";
    {
        std::ofstream in(input);
        for (const auto& [format, frame] : records) {
            in << format << ' ';
            for (const std::uint8_t b : frame.GetBytes()) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", b);
                in << hex;
            }
            in << '\n';
        }
    }
    std::vector<std::string> lines;
    if (std::system(("/usr/bin/python3 " + script + " " + input + " " + output).c_str()) != 0) return lines;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Pad(const std::string& text, std::size_t width)
{
    return text + std::string(width - text.size(), ' ');
}

// The fields the reader found, with those of the unit's code tables (symbols, displays,
// classes) left out where the row gives "*".
std::string Mask(const std::string& found, const std::string& expected)
{
    std::vector<std::string> f, e;
    for (std::istringstream s(found); std::getline(s, f.emplace_back(), '|');) {}
    for (std::istringstream s(expected); std::getline(s, e.emplace_back(), '|');) {}
    std::string out;
    for (std::size_t i = 0; i < f.size() && !f[i].empty(); ++i) out += (out.empty() ? "" : "|") + (i < e.size() && e[i] == "*" ? "*" : f[i]);
    return out;
}

template <class T>
std::function<std::unique_ptr<iov::Waypoint_t>()> NewType()
{
    return [] { return std::make_unique<T>(); };
}

TEST(IovLayout, WaypointRecordsOfFixedSizeUnpackByTheirLayouts)
{
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    const iov::UnitCodePage_t cp(1252);
    udb::Waypoint_t w;
    w.position = geo::Position_t(564082631, 113715720);
    w.comment = "Castle gate";
    w.proximity = 50.0;
    const udb::WaypointId_t key{udb::Name_t("home")};
    // The fields every type begins with (D100): ident Fixed(6), latitude, longitude, a spare
    // 32-bit value, comment Fixed(40); idents and comments go out in upper case.
    const std::string d100 = "HOME  |564082631|113715720|0|" + Pad("CASTLE GATE", 40);
    const std::string facility = Pad("", 30) + "|" + Pad("", 24) + "|  |0|  |0|*";  // facility, city, state, altitude, country, spare, class
    const struct {
        const char* name;
        std::function<std::unique_ptr<iov::Waypoint_t>()> make;
        const char* format;
        std::string fields;
    } rows[] = {
        {"D100", NewType<iov::D100Wpt_t>(), "<6siiI40s", d100},
        {"D101", NewType<iov::D101Wpt_t>(), "<6siiI40sfB", d100 + "|50.0|*"},
        {"D102", NewType<iov::D102Wpt_t>(), "<6siiI40sfH", d100 + "|50.0|*"},
        {"D103", NewType<iov::D103Wpt_t>(), "<6siiI40sBB", d100 + "|*|*"},
        {"D104", NewType<iov::D104Wpt_t>(), "<6siiI40sfHB", d100 + "|50.0|*|*"},
        {"D107", NewType<iov::D107Wpt_t>(), "<6siiI40sBBfB", d100 + "|*|*|50.0|*"},
        {"D400", NewType<iov::D400Prx_t>(), "<6siiI40sf", d100 + "|50.0"},
        {"D403", NewType<iov::D403Prx_t>(), "<6siiI40sBBf", d100 + "|*|*|50.0"},
        // ident, country, class, latitude, longitude, altitude, city, state, facility, comment
        {"D150", NewType<iov::D150Wpt_t>(), "<6s2sBiih24s2s30s40s",
         "HOME  |  |*|564082631|113715720|0|" + Pad("", 24) + "|  |" + Pad("", 30) + "|" + Pad("CASTLE GATE", 40)},
        {"D151", NewType<iov::D151Wpt_t>(), "<6siiI40sf30s24s2sh2sBB", d100 + "|50.0|" + facility},
        {"D152", NewType<iov::D152Wpt_t>(), "<6siiI40sf30s24s2sh2sBB", d100 + "|50.0|" + facility},
        {"D154", NewType<iov::D154Wpt_t>(), "<6siiI40sf30s24s2sh2sBBH", d100 + "|50.0|" + facility + "|*"},
        {"D155", NewType<iov::D155Wpt_t>(), "<6siiI40sf30s24s2sh2sBBHB", d100 + "|50.0|" + facility + "|*|*"},
    };
    std::vector<std::pair<std::string, iol::Frame_t>> records;
    for (const auto& row : rows) {
        auto type = row.make();
        type->SetProtocol({'A', 100});
        type->FromUdb(key, w);
        records.emplace_back(row.format, type->Write());
    }
    support::TempDir_t dir;
    const std::vector<std::string> found = Unpack(records, dir);
    ASSERT_EQ(found.size(), std::size(rows));
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(Mask(found[i], rows[i].fields), rows[i].fields) << rows[i].name;
}

TEST(IovLayout, TrackPointsAndFixedHeadersUnpackByTheirLayouts)
{
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    const iov::UnitCodePage_t cp(1252);
    // 2000-01-01 00:00:00 UTC: 315,619,200 s after the unit's epoch (1989-12-31).
    udb::Trackpoint_t point(geo::Position_t(564082631, -113715720, 455.5), glo::Time_t::FromSeconds(946684800));
    point.depth = 2.25;
    point.temperature = -4.5;
    iov::D300TrkPt_t d300;
    iov::D301TrkPt_t d301;
    iov::D302TrkPt_t d302;
    d300.FromUdb(point, true);
    d301.FromUdb(point, false);
    d302.FromUdb(point, true);
    iov::D201RteHdr_t d201;
    d201.FromUdb(udb::RouteId_t{udb::Name_t("Rhine walk")}, 7);
    iov::D311TrkHdr_t d311;
    d311.index = 513;
    const std::vector<std::pair<std::string, iol::Frame_t>> records = {
        {"<iiIB", d300.Write()},       {"<iiIffB", d301.Write()}, {"<iiIfffB", d302.Write()},
        {"<B20s", d201.Write()},       {"<H", d311.Write()},
    };
    const std::string head = "564082631|-113715720|315619200";
    const std::vector<std::string> expected = {
        head + "|1",
        head + "|455.5|2.25|0",
        head + "|455.5|2.25|-4.5|1",
        "7|" + Pad("RHINE WALK", 20),
        "513",
    };
    support::TempDir_t dir;
    EXPECT_EQ(Unpack(records, dir), expected);
}

} // namespace iovlayout
