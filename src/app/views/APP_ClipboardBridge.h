#ifndef APP_CLIPBOARDBRIDGE_H
#define APP_CLIPBOARDBRIDGE_H
// APP_ClipboardBridge.h - the user-data clipboard items on the toolkit's clipboard: their format
// names (the toolkit's names take no blanks, so a blank becomes "_") and the clipboard as the
// user-data readers see it, every item checked as it is taken.

#include "afx/AFX_Clipboard.h"
#include "udb/UDB_Clipboard.h"

#include <cstdint>
#include <string>

namespace app {

std::uint32_t UserDataClipFormat(const std::string& udbFormat);

class UserDataClipSource_t : public udb::ClipboardSource_t {
public:
    explicit UserDataClipSource_t(const afx::IClipboard_t& clipboard) : clipboard_(clipboard) {}
    bool IsFormatAvailable(const std::string& format) const override;
    // A block whose byte count does not fit it throws afx::BadClipboardData_t.
    bool GetBytes(const std::string& format, std::string& bytes) const override;

private:
    const afx::IClipboard_t& clipboard_;
};

// Whether the clipboard holds user data (either version) that a paste may read.
bool ClipboardHasUserData();

} // namespace app

#endif
