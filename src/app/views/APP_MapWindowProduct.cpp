// APP_MapWindowProduct.cpp - the main map's product change: map matching starts afresh, the
// product notice when the product has something to tell, and the base map when a product
// cannot be drawn.

#include "APP_MapWindow.h"

#include "APP_NavigationLinks.h"
#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_ProductNotice.h"
#include "tdb/TDB_Registry.h"
#include "tdb/dlg/TDB_ProductRestrictionsDialog.h"

namespace app {

void MapWindow_t::OnProductChanged(const tdb::Product_t& product, const std::string& text1, const std::string& text2)
{
    map::Window_t::OnProductChanged(product, text1, text2);
    ResetMapMatcher();
    bool due = false;
    try {
        due = HasProductNotice();
    } catch (const glo::Exception_t&) {
        due = false;  // a catalogue that cannot answer shows no notice
    }
    if (due && HasWindow()) pal::gui::Window_t::Post(Id(), kMsgShowProductNotice);
}

bool MapWindow_t::HasProductNotice() const
{
    const tdb::Product_t& product = GetProduct();  // throws without a selected product
    return tdb::IsProductNoticeDue(product, tdb::Registry_t::Instance(), tdb::NoticeProgram_t::Navigation);
}

std::int64_t MapWindow_t::OnShowProductRestrictions()
{
    // The message may arrive while a render looks at the waiting input, or under the caution
    // dialog: the notice waits in the dialog queue until the event loop may show it.
    pal::gui::QueueModal([this, alive = std::weak_ptr<bool>(alive_)] {
        const auto a = alive.lock();
        if (!a || !*a || !HasProduct()) return;
        const tdb::Product_t& product = GetProduct();
        if (showProductNotice) {
            showProductNotice(product);
            return;
        }
        // A catalogue that cannot build the dialog (its product list unreadable) costs the
        // notice, never the program.
        try {
            tdb::TarvikProductRestrictionsDialog_t dialog(product.GetCode(), this);
            dialog.DoModal();
        } catch (const glo::Exception_t&) {
        }
    });
    return 0;
}

void MapWindow_t::UseBaseMap()
{
    std::string message;
    try {
        message = glo::LoadString(9069);
    } catch (const glo::Exception_t&) {
        message = "The selected map product cannot be drawn; the base map is shown.";
    }
    // The built-in base map, unless it is what could not be drawn: then the owner shows no
    // product rather than failing again at every paint.
    const tdb::Product_t* base = tdb::ProductDir_t::Instance().FindProduct(tdb::ProductDir_t::kBuiltInCode);
    if (base != nullptr && !(HasProduct() && GetProduct().GetCode() == base->GetCode())) {
        try {
            ChangeProduct(*base, message, std::string());
        } catch (const dsk::MediaUnavailable_t&) {
            // Its maps are not there either: the window keeps what it had.
        }
    }
    if (selectBaseMap) selectBaseMap(message);
}

} // namespace app
