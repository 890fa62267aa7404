#ifndef TESTS_TDB_DLG_DLGTESTSUPPORT_H
#define TESTS_TDB_DLG_DLGTESTSUPPORT_H
// An installation of its own per test: product files and registry entries in scratch hives,
// and the catalogue read from them.

#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"

#include "pal/gui/PAL_Dialog.h"

#include <QImage>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class Installation_t {
public:
    Installation_t() : install_(dir_.Path()) {}

    const support::TempDir_t& Dir() const { return dir_; }
    support::ProductInstallation_t& Install() { return install_; }

    // Registers a product; returns its key values for further changes.
    support::ProductKeyValues_t Add(const std::string& key, const support::ProductHeader_t& header,
                                    const std::vector<std::pair<std::uint32_t, std::string>>& copyrights = {})
    {
        support::ProductFile_t file(header);
        file.Composite(1, 0, {});
        if (!copyrights.empty()) file.FlaggedCopyrights(copyrights);
        return install_.AddProduct(key, file.Signed());
    }
    void Rewrite(const support::ProductKeyValues_t& values) { support::WriteProductKey(install_.ProductsKey(), values); }

    tdb::Registry_t& Registry()
    {
        if (!registry_) registry_ = std::make_unique<tdb::Registry_t>(install_.MakerMachineKey(), install_.AppSettingsKey());
        return *registry_;
    }
    const tdb::ProductDir_t& Products()
    {
        if (!products_) products_ = std::make_unique<tdb::ProductDir_t>(Registry());
        return *products_;
    }

private:
    support::TempDir_t dir_;
    support::ProductInstallation_t install_;
    std::unique_ptr<tdb::Registry_t> registry_;
    std::unique_ptr<tdb::ProductDir_t> products_;
};

inline support::ProductHeader_t Header(std::uint32_t code, const std::string& name, const std::string& family,
                                       std::uint16_t version)
{
    support::ProductHeader_t h;
    h.code = code;
    h.name = name;
    h.familyName = family;
    h.familyVersion = version;
    return h;
}

constexpr std::uint32_t kShown = 0x100;   // flag 6
constexpr std::uint32_t kHidden = 0x101;  // flags 6 and 5

// With VELMOR_DIALOG_PNG_DIR set, writes the dialog as it shows to <folder>/<name>.png.
inline void Shot(const pal::gui::Dialog_t& dialog, const std::string& name)
{
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        dialog.Grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

#endif
