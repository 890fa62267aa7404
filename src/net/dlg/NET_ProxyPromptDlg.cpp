// NET_ProxyPromptDlg.cpp - the proxy's credentials.
#include "net/dlg/NET_ProxyPromptDlg.h"

#include "net/NET_Utilities.h"
#include "win/WIN_Resource.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace net {

// Asks for a proxy's user name and password in a modal dialog and hands them to the request that
// needs them. AskProxyCredentials may be called on a worker thread; it runs the dialog on the
// application's thread and waits for the answer, which stays empty unless OK was pressed.
ProxyPromptDlg_t::ProxyPromptDlg_t(std::string url) : afx::NoRegDialog_t(kTemplate), url_(std::move(url)) {}

bool ProxyPromptDlg_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    const CrackedUrl_t parts = CrackUrl(url_);
    // Only the host is shown; a URL that CrackUrl rejects appears whole.
    if (pal::gui::Window_t* text = Item(kText))
        text->SetText(win::LoadResourceString(7713, __FILE__, __LINE__).Format(parts.ok ? parts.host : url_, __FILE__, __LINE__));
    return true;
}

void ProxyPromptDlg_t::OnOK()
{
    pal::gui::Window_t* user = Item(kUser);
    pal::gui::Window_t* password = Item(kPassword);
    glo::Assert(user != nullptr && password != nullptr, "NET_ProxyPromptDlg", __LINE__);
    credentials_ = Credentials_t{user->GetText(), password->GetText()};
    afx::NoRegDialog_t::OnOK();
}

std::optional<Credentials_t> DialogProxyPrompt_t::AskProxyCredentials(const std::string& url)
{
    std::optional<Credentials_t> answer;
    const auto ask = [&] {
        ProxyPromptDlg_t dialog(url);
        if (dialog.DoModal() == pal::gui::kIdOk) answer = dialog.GetCredentials();
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return std::nullopt;
    // A blocking queued call to the own thread would deadlock, hence the direct call. From another
    // thread the blocking is what keeps url and answer, both captured by reference, alive while
    // the dialog runs.
    if (application->thread() == QThread::currentThread()) ask();
    else QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace net
