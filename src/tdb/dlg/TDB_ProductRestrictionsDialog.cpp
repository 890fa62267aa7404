// TDB_ProductRestrictionsDialog.cpp - the product notice.
#include "tdb/dlg/TDB_ProductRestrictionsDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_ProductNotice.h"
#include "tdb/TDB_Registry.h"
#include "win/WIN_Resource.h"

namespace tdb {

namespace {

// Called while the base class is being constructed, so it is a free function that touches no
// member. The toolkit is installed before the template is loaded.
pal::DialogTemplate_t Template()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(10500);
}

void AddLines(const std::vector<std::uint32_t>& lines, pal::gui::ListBox_t& list)
{
    for (const std::uint32_t id : lines) list.AddString(glo::LoadString(id));
}

} // namespace

ProductRestrictionsDialog_t::ProductRestrictionsDialog_t(std::uint32_t productCode, pal::gui::Window_t* parent)
    : ProductRestrictionsDialog_t(productCode, ProductDir_t::Instance(), Registry_t::Instance(), parent)
{
}

// The directory and registry are held by reference and must outlive the dialog. The product itself
// is looked up only in OnInitDialog.
ProductRestrictionsDialog_t::ProductRestrictionsDialog_t(std::uint32_t productCode, const ProductDir_t& products,
                                                         const Registry_t& registry, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(10500, Template(), parent), productCode_(productCode), products_(products), registry_(registry)
{
}

ProductRestrictionsDialog_t::~ProductRestrictionsDialog_t() = default;

bool ProductRestrictionsDialog_t::OnInitDialog()
{
    const Product_t& product = products_.GetProduct(productCode_);
    afx::GetDlgItem(*this, kHeading)
        .SetText(win::LoadResourceString(notice::kHeading, __FILE__, __LINE__).Format(product.GetName(), __FILE__, __LINE__));
    // The list must be bound to its template item before lines are added. FillRestrictions is
    // virtual and is called here rather than in the constructor, where a derived class's version
    // would not be reached.
    afx::InitControlMember(*this, kRestrictionList, list_);
    FillRestrictions(product, list_);
    return pal::gui::Dialog_t::OnInitDialog();
}

void ProductRestrictionsDialog_t::FillRestrictions(const Product_t& product, pal::gui::ListBox_t& list)
{
    AddLines(GetRestrictionLines(product, NoticeProgram_t::Common), list);
}

void ProductRestrictionsDialog_t::OnOK()
{
    auto* box = dynamic_cast<pal::gui::Button_t*>(&afx::GetDlgItem(*this, kDoNotShowAgain));
    glo::Assert(box != nullptr, __FILE__, __LINE__);
    // Both answers are stored, so leaving the box unchecked also writes a choice for this product.
    StoreProductNoticeChoice(productCode_, box->GetCheck() == pal::gui::kBstChecked, registry_);
    EndDialog(pal::gui::kIdOk);
}

void TarvikProductRestrictionsDialog_t::FillRestrictions(const Product_t& product, pal::gui::ListBox_t& list)
{
    // The common restrictions come first; a product whose routing flag is 0 then gets one more
    // line at the end.
    ProductRestrictionsDialog_t::FillRestrictions(product, list);
    if (product.GetRoutingFlag() == 0) list.AddString(glo::LoadString(notice::kNoRoutingLine));
}

} // namespace tdb
