#include "upd/UPD_Settings.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Registry.h"
#include "win/WIN_Exception.h"

namespace upd {

namespace {

std::optional<std::string> StringOf(const win::RegKey_t& key, const char* name)
{
    if (!key.HasValue(name)) return std::nullopt;
    return key.QueryString(name);
}

} // namespace

Settings_t::Settings_t(const win::RegKey_t& key)
{
    webServer_ = StringOf(key, "UpdateWebServer");
    urlPath_ = StringOf(key, "UpdateUrlPath");
    testUrl_ = StringOf(key, "UpdateTestUrl");
    servletName_ = StringOf(key, "UpdatePCUpdateServletName");
    unitServletName_ = StringOf(key, "UpdateUnitUpdateServletName");
    if (const auto port = key.TryQueryValue("UpdateServerPort")) {
        if (port->type != pal::kRegBinary || port->bytes.size() != 2)
            throw win::RegError_t("UPD_Settings", __LINE__, "UpdateServerPort", 0);
        port_ = static_cast<std::uint16_t>(static_cast<unsigned char>(port->bytes[0]) |
                                           static_cast<unsigned char>(port->bytes[1]) << 8);
    }
}

const std::string& Settings_t::GetWebServer() const
{
    glo::Assert(IsSetUp(), "UPD_Settings", __LINE__);
    return *webServer_;
}

const Settings_t& GetSettings()
{
    static const Settings_t settings = [] {
        if (!win::MakerMachineKeyExists()) return Settings_t();
        return Settings_t(win::MakerMachineKey());
    }();
    return settings;
}

} // namespace upd
