// APP_Text.cpp - placeholders filled without ever failing on a text that does not match.

#include "app/shell/APP_Text.h"

#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"

#include <cmath>
#include <cstdio>

namespace app {

// Works in one pass over the text and never rescans what it inserted, so a path containing "%1"
// comes out unchanged.
std::string FillText(const std::string& text, const std::vector<std::string>& args)
{
    std::string out;
    std::vector<bool> used(args.size(), false);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char c = text[i + 1];
            // Tested before the digits, and both characters are consumed: "%%0" gives "%0", not a
            // percent sign and the first argument.
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Only one digit is read: with two arguments, "%12" gives the second argument followed
            // by "2". An index past the arguments falls through and is copied as it stands.
            if (c >= '0' && c <= '9' && static_cast<std::size_t>(c - '0') < args.size()) {
                out += args[static_cast<std::size_t>(c - '0')];
                used[static_cast<std::size_t>(c - '0')] = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    for (std::size_t a = 0; a < args.size(); ++a)
        if (!used[a] && !args[a].empty()) out += " " + args[a];
    return out;
}

std::string Text(std::uint32_t id, const std::vector<std::string>& args)
{
    return FillText(glo::LoadString(id), args);
}

std::string PositionText(const geo::Position_t& position)
{
    try {
        return geo::FormatPosition(position).text;
    } catch (const glo::Exception_t&) {
    }
    // The letter carries the sign, so the number is printed from its absolute value: latitude
    // -33.5 becomes S33.50000 with the degree sign. Zero takes N or E.
    const auto part = [](double degrees, char plus, char minus) {
        char text[32];
        std::snprintf(text, sizeof text, "%c%.5f\u00b0", degrees < 0 ? minus : plus, std::fabs(degrees));
        return std::string(text);
    };
    return part(position.GetLatitudeDegrees(), 'N', 'S') + " " + part(position.GetLongitudeDegrees(), 'E', 'W');
}

} // namespace app
