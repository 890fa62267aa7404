#ifndef TDB_PRODUCTINFODIALOG_H
#define TDB_PRODUCTINFODIALOG_H
// TDB_ProductInfoDialog.h - the installed map products with their versions and copyright texts
// (template 10510), one row per family whose products share a version, else one per product;
// long copyright texts wrap onto rows of their own. The notice button shows the selected
// product's notice file. Resizable; its window rectangle is kept under "ProductInfoDialog".

#include "afx/AFX_Dialog.h"
#include "afx/AFX_ListCtrl.h"
#include "tdb/TDB_Copyright.h"

#include <QFontMetrics>

#include <cstdint>
#include <string>
#include <vector>

namespace tdb {

class ProductDir_t;

struct ProductRow_t {
    std::string name;
    std::uint16_t version = 0;
    Copyright_t copyright;  // the shown entries only
    std::string notice;     // path of a text file, or empty
};

// The rows of the list: products of code 0 left out, sorted by family and product name, a
// family of one version as one row named after the family.
std::vector<ProductRow_t> CollectProductRows(const ProductDir_t& products);
// "%1d.%02d" of version / 100 and version % 100: 201 is "2.01".
std::string FormatVersion(std::uint16_t version);
// Lines of at most width pixels in the lists' font, broken between words where it can be; a word
// wider than a line is broken between characters.
std::vector<std::string> WrapText(const std::string& text, int width);

class ProductInfoDialog_t : public afx::Dialog_t {
public:
    enum : std::int32_t { kProductList = 10505, kNoticeButton = 10506 };
    static constexpr int kWrapWidth = 265;

    // Over the process's product directory, or the given one.
    explicit ProductInfoDialog_t(pal::gui::Window_t* parent = nullptr);
    explicit ProductInfoDialog_t(const ProductDir_t& products, pal::gui::Window_t* parent = nullptr);

    const std::string& GetSelectedNotice() const noexcept { return notice_; }
    const afx::ListCtrl_t<std::string>& GetList() const noexcept { return list_; }

    void OnResize(std::int32_t width, std::int32_t height) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;

private:
    void FillList();
    void SizeColumns();
    void FitWidth();
    void OnItemChanged();

    const ProductDir_t& products_;
    std::string notice_;
    bool initialised_ = false;
    afx::ListCtrl_t<std::string> list_;
    afx::SizeGrip_t sizeGrip_;
};

} // namespace tdb

#endif
