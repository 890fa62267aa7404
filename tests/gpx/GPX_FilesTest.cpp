// GPX files as other programs write and read them: the real files of ../shared/data/gpx read
// with the points an independent XML walk finds, our written files checked by xmllint against
// the published schema and read back by gpxpy.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Document.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Six decimals are written: half a unit of the last one, and a little for the binary fractions.
constexpr double kWrittenPrecision = 5.01e-7;

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string> RealFilesOrSkip()
{
    std::vector<std::string> files = gpxtest::RealGpxFiles();
    return files;
}

#define SKIP_WITHOUT_REAL_FILES(files)                                                                              \
    if ((files).empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)"

// Expected values: python3's xml.etree walk over the same file (tests/gpx/gpx_points.py), which
// shares no code with our reader.
TEST(GpxRealFiles, EveryFileReadsWithItsPointsTimesAndElevations)
{
    const std::vector<std::string> files = RealFilesOrSkip();
    SKIP_WITHOUT_REAL_FILES(files);
    for (const std::string& path : files) {
        SCOPED_TRACE(FileName(path));
        std::unique_ptr<gpx::Document_t> document;
        ASSERT_NO_THROW(document = gpx::CreateDocument(path));
        const std::optional<gpxtest::Points_t> expected = gpxtest::IndependentPoints("etree", path);
        ASSERT_TRUE(expected.has_value());
        const gpxtest::Points_t actual = gpxtest::DocumentPoints(*document);
        EXPECT_EQ(gpxtest::Compare(*expected, actual, 0.0), "");
        if (!document->GetValidationWarning().empty())
            RecordProperty(FileName(path), "read without validation: " + document->GetValidationWarning());
    }
}

// Three of the real files break the published schemas, in ways common among writers: they open,
// with the validation error as a warning that names its line.
TEST(GpxRealFiles, InvalidFilesOpenWithTheirValidationErrorAsWarning)
{
    const std::vector<std::string> files = RealFilesOrSkip();
    SKIP_WITHOUT_REAL_FILES(files);
    struct Case_t {
        const char* file;
        const char* warning;  // a part of the warning
    };
    // From xmllint --schema over the files: attributes "minLat" etc. in the wrong case; a GPX 1.0
    // track with a GPX 1.1 "extensions" element; a root without namespace.
    const Case_t cases[] = {
        {"drumlish.gpx", "line: 9"},
        {"samples_data.gpx", "line: 5"},
        {"route-and-track.gpx", "line: 2"},
        {"tracks_tracks.gpx", nullptr},
        {"2008-08-14-16-04-58.gpx", nullptr},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.file);
        const auto document = gpx::CreateDocument(gpxtest::RealGpxFolder() + "/" + c.file);
        if (c.warning)
            EXPECT_NE(document->GetValidationWarning().find(c.warning), std::string::npos)
                << document->GetValidationWarning();
        else
            EXPECT_EQ(document->GetValidationWarning(), "");
    }
}

// What we write of every real file validates against the published schema of its version with
// xmllint (libxml2, not our parser) and reads back with the same points to the six written
// decimals, now without any validation warning.
TEST(GpxRealFiles, WrittenFilesValidateWithXmllintAndReadBackEqual)
{
    const std::vector<std::string> files = RealFilesOrSkip();
    SKIP_WITHOUT_REAL_FILES(files);
    support::TempDir_t dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(FileName(path));
        const auto document = gpx::CreateDocument(path);
        const std::string written = dir / FileName(path);
        document->WriteFile(written);
        const bool v10 = dynamic_cast<const gpx::Document10_t*>(document.get()) != nullptr;
        const gpxtest::RunResult_t lint =
            gpxtest::Run({"xmllint", "--noout", "--schema", gpxtest::SchemaSource(v10 ? "gpx10.xsd" : "gpx11.xsd"),
                          written});
        ASSERT_NE(lint.status, -1) << "xmllint is not installed (Debian libxml2-utils)";
        EXPECT_EQ(lint.status, 0) << lint.errors;
        const auto again = gpx::CreateDocument(written);
        EXPECT_EQ(again->GetValidationWarning(), "");
        EXPECT_EQ(gpxtest::Compare(gpxtest::DocumentPoints(*document), gpxtest::DocumentPoints(*again), kWrittenPrecision), "");
    }
}

TEST(GpxRealFiles, GpxpyReadsTheSamePointsFromOurFiles)
{
    const std::vector<std::string> files = RealFilesOrSkip();
    SKIP_WITHOUT_REAL_FILES(files);
    if (!gpxtest::IndependentPoints("gpxpy", files.front()))
        GTEST_SKIP() << "python3-gpxpy is not installed (scripts/install-deps.sh installs it)";
    support::TempDir_t dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(FileName(path));
        const auto document = gpx::CreateDocument(path);
        const std::string written = dir / FileName(path);
        document->WriteFile(written);
        const std::optional<gpxtest::Points_t> read = gpxtest::IndependentPoints("gpxpy", written);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(gpxtest::Compare(*read, gpxtest::DocumentPoints(*document), kWrittenPrecision), "");
    }
}

} // namespace
