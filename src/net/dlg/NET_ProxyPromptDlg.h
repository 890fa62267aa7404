#ifndef NET_PROXYPROMPTDLG_H
#define NET_PROXYPROMPTDLG_H
// NET_ProxyPromptDlg.h - the user name and password a proxy server asks for (template 9830),
// asked on the user-interface thread whichever thread's request met the 407. The answer is
// kept in memory only, with the connection.

#include "afx/AFX_Dialog.h"
#include "net/NET_HttpFile.h"

#include <optional>
#include <string>

namespace net {

class ProxyPromptDlg_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t { kTemplate = 9830, kText = 9831, kUser = 9832, kPassword = 9833 };
    explicit ProxyPromptDlg_t(std::string url);
    const std::optional<Credentials_t>& GetCredentials() const noexcept { return credentials_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string url_;
    std::optional<Credentials_t> credentials_;
};

class DialogProxyPrompt_t : public ProxyPromptIntf_t {
public:
    std::optional<Credentials_t> AskProxyCredentials(const std::string& url) override;
};

} // namespace net

#endif
