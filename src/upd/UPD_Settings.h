#ifndef UPD_SETTINGS_H
#define UPD_SETTINGS_H
// UPD_Settings.h - where the update server is: read-only values under the maker's machine key
// (HKEY_LOCAL_MACHINE Software\Velmor), read once. There is no built-in server: without
// "UpdateWebServer" updates are not set up. The exchange is always HTTPS, on any port (443 by
// default).

#include "win/WIN_RegKey.h"

#include <cstdint>
#include <optional>
#include <string>

namespace upd {

class Settings_t {
public:
    // No values at all (no maker key).
    Settings_t() = default;
    // The values under the key; "UpdateServerPort" must be REG_BINARY of 2 bytes
    // (win::RegError_t otherwise).
    explicit Settings_t(const win::RegKey_t& makerMachineKey);

    bool IsSetUp() const noexcept { return webServer_.has_value() && !webServer_->empty(); }
    // Asserts IsSetUp.
    const std::string& GetWebServer() const;
    std::uint16_t GetPort() const noexcept { return port_.value_or(443); }
    std::string GetUrlPath() const { return urlPath_.value_or("support/"); }
    std::string GetTestUrl() const { return testUrl_.value_or(std::string()); }
    std::string GetPCUpdateServletName() const { return servletName_.value_or("PCSoftwareUpdate.jsp"); }
    const std::optional<std::string>& GetUnitUpdateServletName() const noexcept { return unitServletName_; }

private:
    std::optional<std::string> webServer_, urlPath_, testUrl_, servletName_, unitServletName_;
    std::optional<std::uint16_t> port_;
};

// The program's settings, read on first use.
const Settings_t& GetSettings();

} // namespace upd

#endif
