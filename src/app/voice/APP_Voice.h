#ifndef APP_VOICE_H
#define APP_VOICE_H
// APP_Voice.h - Tarvik's voice: the one voice player of the program, the voice settings it speaks
// with (taken from the settings at every prompt) and the output it plays through.

#include "unt/vpm/VPM_VoicePlayer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The settings a prompt is spoken with, as they stand now: the installation folder of the voice
// (VoiceInstallFolder), the voice values of the "Navigation" key, the map display's
// "DistanceUnitsType".
vpm::VoiceSnapshot_t CurrentVoiceSettings();

// The folder whose "VOICE" folder holds the voice files: the first of installDir ("InstallDir" of
// the program's machine key, empty when missing) and the others (the program's own folder, then
// the velmor folders of the user's and the system's data folders) that has a "VOICE" folder;
// when none has, installDir, else the first of the others, so that the warning names the place
// the voice was looked for.
std::string VoiceInstallFolder(const std::string& installDir, const std::vector<std::string>& others);

// The folders looked in after "InstallDir": the program's own folder, share/velmor of its prefix
// (../share/velmor beside its bin folder), $XDG_DATA_HOME/velmor and
// velmor in each of $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset), without trailing "/".
std::vector<std::string> VoiceSearchFolders();

// The text of a warning of the voice choice (10200: no voice below folder; 10201: no alert sound).
std::string VoiceWarningText(std::uint32_t id, const std::string& folder);

// The output named by $VELMOR_VOICE_OUTPUT ("null", "wav:PATH", "alsa:DEVICE"), else ALSA's
// "default" device.
vpm::OutputFactory_t VoiceOutputFactory();

// The program's voice player, built on first use. The warning of the voice choice (no voice
// installed, or no alert sound) is shown by the first call that gives warn, once.
vpm::VoicePlayer_t& GuidanceVoice(const vpm::VoicePlayer_t::Warn_t& warn = {});

// Voice mode and alert to try a prompt with, in place of the stored ones (the preferences page
// before its values are stored).
struct VoiceTrial_t {
    std::uint8_t voiceMode = 2;
    bool promptAlert = true;
};

// Says "in 300 metres, turn left" (in the user's distance units) with the given choices.
void SpeakTestPrompt(const VoiceTrial_t& trial, const vpm::VoicePlayer_t::Warn_t& warn = {});

} // namespace app

#endif
