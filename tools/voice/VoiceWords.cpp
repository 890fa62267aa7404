// velmor-voice-words: the word files of the American English voice, one a line: the base name, a
// tab, and what the file holds: the words to speak, or "@" and a sound (tone, beep, chime, click,
// silence). tools/voice/make-voice.sh makes the files from it.
#include "unt/vpm/VPM_PhraseTable.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// Names that are not simply their words.
const std::map<std::string, std::string>& Spoken()
{
    static const std::map<std::string, std::string> spoken = {
        {"1st", "first"}, {"2nd", "second"}, {"3rd", "third"}, {"4th", "fourth"}, {"5th", "fifth"},
        {"6th", "sixth"}, {"7th", "seventh"}, {"8th", "eighth"}, {"9th", "ninth"},
        {"1khz_5sec", "@tone"}, {"beep", "@beep"}, {"triple_beep", "@triple"}, {"click", "@click"},
        {"blank", "@silence"}, {"space", "@space"}, {"cl_fade", "@chime"}, {"e_fade", "@chime"},
        {"msg_dd_fade_l", "@alert"}, {"msg_ceg_l", "@alert"}, {"incom_audio", "@beep"},
        {"via_point", "via point"}, {"u_turn", "U-turn"}, {"at_end_of_road", "at the end of the road"},
        {"bat_pwr_low", "battery power low"}, {"ext_pwr_lost", "external power lost"},
        {"gps_is_off", "G P S is off"}, {"lost_sat_rcpt", "lost satellite reception"},
        {"ready_to_nav", "ready to navigate"}, {"searching_4_sats", "searching for satellites"},
        {"northeast", "north east"}, {"northwest", "north west"}, {"southeast", "south east"},
        {"southwest", "south west"},
    };
    return spoken;
}

} // namespace

int main()
{
    const vpm::PhraseRow_t* row = vpm::FindPhraseRow(vpm::kAmericanEnglish);
    std::set<std::string> names;
    for (std::uint32_t p = 0; p < vpm::kPhraseCount; ++p)
        for (const auto& name : vpm::PhraseNames(*row, p)) names.insert(name);
    for (const auto& name : names) {
        if (!vpm::IsPlainBaseName(name)) return 1;
        const auto it = Spoken().find(name);
        std::printf("%s\t%s\n", name.c_str(), it == Spoken().end() ? name.c_str() : it->second.c_str());
    }
    return 0;
}
