#ifndef TDB_PRODUCTRESTRICTIONSDIALOG_H
#define TDB_PRODUCTRESTRICTIONSDIALOG_H
// TDB_ProductRestrictionsDialog.h - the notice shown when a map product with restrictions is
// selected (template 10500): a heading naming the product, one line per restriction, and a
// check box to stop the notice for that product. OK stores the check box; closing the dialog
// any other way stores nothing. The product is used whatever the answer.

#include "glo/GLO_NonCopyable.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"

#include <cstdint>

namespace tdb {

class Product_t;
class ProductDir_t;
class Registry_t;

class ProductRestrictionsDialog_t : public pal::gui::Dialog_t, public glo::NonCopyable_t {
public:
    enum : std::int32_t { kHeading = 10502, kDoNotShowAgain = 10503, kRestrictionList = 10504 };

    // Over the process's product directory and registry, or the given ones.
    explicit ProductRestrictionsDialog_t(std::uint32_t productCode, pal::gui::Window_t* parent = nullptr);
    ProductRestrictionsDialog_t(std::uint32_t productCode, const ProductDir_t& products, const Registry_t& registry,
                                pal::gui::Window_t* parent = nullptr);
    ~ProductRestrictionsDialog_t() override;

    std::uint32_t GetProductCode() const noexcept { return productCode_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Adds a line per restriction of the product.
    virtual void FillRestrictions(const Product_t& product, pal::gui::ListBox_t& list);

private:
    std::uint32_t productCode_;
    const ProductDir_t& products_;
    const Registry_t& registry_;
    pal::gui::ListBox_t list_;
};

// The navigation program's notice: also tells of a product not meant for routing.
class TarvikProductRestrictionsDialog_t : public ProductRestrictionsDialog_t {
public:
    using ProductRestrictionsDialog_t::ProductRestrictionsDialog_t;

protected:
    void FillRestrictions(const Product_t& product, pal::gui::ListBox_t& list) override;
};

} // namespace tdb

#endif
