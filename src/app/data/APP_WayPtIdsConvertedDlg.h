#ifndef APP_WAYPTIDSCONVERTEDDLG_H
#define APP_WAYPTIDSCONVERTEDDLG_H
// APP_WayPtIdsConvertedDlg.h - the report of the waypoints a merge stored under new names: each
// old name beside its new one, the list copied to the clipboard as text on request. It changes
// nothing.

#include "afx/AFX_Dialog.h"
#include "udb/UDB_Database.h"

#include <functional>
#include <string>

namespace app {

class WayPtIdsConvertedDlg_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t { kTemplate = 8728, kList = 8835, kText = 8836, kCopy = 8837 };

    explicit WayPtIdsConvertedDlg_t(udb::WaypointIdConversions_t conversions);
    // The rows the dialog lists (pairs whose names differ), as the copy puts them on the clipboard.
    std::string Text() const;
    // Whether any pair would be listed (a report without a row is not shown).
    static bool HasRows(const udb::WaypointIdConversions_t& conversions);

    // Shows the report modally when it has a row (tests answer instead of the user).
    static void Show(const udb::WaypointIdConversions_t& conversions);
    static std::function<void(WayPtIdsConvertedDlg_t&)>& Runner();

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    udb::WaypointIdConversions_t conversions_;
    pal::gui::ListView_t list_;
    afx::SizeGrip_t grip_;
};

} // namespace app

#endif
