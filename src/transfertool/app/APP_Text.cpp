#include "APP_Text.h"

#include "APP_UserData.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_Resource.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace app {

std::string Text(std::uint32_t id, const std::vector<std::string>& args)
{
    const win::ResourceString_t text = win::LoadResourceString(id, __FILE__, __LINE__);
    return args.empty() ? text.GetText() : text.Format(args, __FILE__, __LINE__);
}

std::string CountText(std::uint32_t singular, std::uint32_t plural, std::size_t count, std::vector<std::string> rest)
{
    rest.insert(rest.begin(), std::to_string(count));
    return Text(CountTextId(count, singular, plural), rest);
}

std::string OptionalText(std::uint32_t id)
{
    auto text = win::GetResourceModule().GetFile().FindString(id);
    return text ? std::string(*text) : std::string();
}

void Tell(const std::string& text, Severity_t severity)
{
    std::fprintf(stderr, "Moravel: %s\n", text.c_str());
    if (std::getenv("MORAVEL_QUIET_MESSAGES")) return;
    const QString shown = QString::fromStdString(text);
    if (severity == Severity_t::kError) QMessageBox::critical(nullptr, "Moravel", shown);
    else if (severity == Severity_t::kWarning) QMessageBox::warning(nullptr, "Moravel", shown);
    else QMessageBox::information(nullptr, "Moravel", shown);
}

std::string FailureText(const std::exception& e)
{
    if (e.what()[0] != '\0') return e.what();
    std::string place;
    if (const auto* own = dynamic_cast<const glo::Exception_t*>(&e); own != nullptr && own->GetSourceFile() != nullptr)
        place = " (in " + std::filesystem::path(own->GetSourceFile()).filename().string() + ", line " +
                std::to_string(own->GetLine()) + ")";
    return "Moravel stopped on an internal error" + place + ". Please report it with what you were doing.";
}

std::string StripAccelerator(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

} // namespace app
