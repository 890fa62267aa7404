/*
 * Keeps one voice player for the whole program and feeds it settings through CurrentVoiceSettings,
 * which is handed over as a callback when GuidanceVoice first builds the player. The installation
 * folder is settled once, while voice mode, alert and distance units are read again on each call.
 * SpeakTestPrompt lays its trial choices over the stored ones for the length of one Say call,
 * through a variable shared under a mutex. A warning raised while the player is being built waits
 * until a caller brings a way to show it.
 */
#include "app/voice/APP_Voice.h"

#include "app/nav/APP_NavPreferences.h"
#include "app/shell/APP_Text.h"
#include "map/MAP_Registry.h"
#include "pal/PAL_Folders.h"
#include "unt/vpm/VPM_Outputs.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Exception.h"
#include "win/WIN_RegKey.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

namespace app {

namespace {

constexpr std::uint8_t kTurnLeft = 6;
constexpr double kTestDistance = 300.0;
// Test prompts share one announcement number far from the navigator's.
constexpr std::int32_t kTestAnnouncement = -1;

std::string InstallDir()
{
    try {
        return VoiceSettings_t::Instance().GetInstallDir();
    } catch (const std::exception&) {
        return std::string();  // never stored: no voice
    }
}

// An empty folder is refused first, since joined with "VOICE" it would name a folder below the
// working directory. With the error code, a path that cannot be examined counts as having no voice
// instead of throwing.
bool HasVoiceFolder(const std::string& folder)
{
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(std::filesystem::path(folder) / "VOICE", ec);
}

// The size test leaves the root folder "/" whole, while "/opt/x//" becomes "/opt/x".
std::string WithoutSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Set while a test prompt is queued: its choices replace the stored ones.
std::mutex trialMutex;
// Read and written only under trialMutex; empty means that the stored choices apply.
std::optional<VoiceTrial_t> trial;

} // namespace

std::string VoiceInstallFolder(const std::string& installDir, const std::vector<std::string>& others)
{
    if (HasVoiceFolder(installDir)) return installDir;
    for (const std::string& folder : others)
        if (HasVoiceFolder(folder)) return folder;
    // Also covers an empty list of others, for which front() would be undefined.
    if (!installDir.empty() || others.empty()) return installDir;
    return others.front();
}

std::vector<std::string> VoiceSearchFolders()
{
    std::vector<std::string> folders;
    for (const std::string& folder : pal::ProgramFileFolders()) folders.push_back(WithoutSlash(folder));
    folders.push_back(WithoutSlash(pal::UserDataFolder()) + "/velmor");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // With "/a:/b" the pieces are 0 to 2 and 3 to 5; start then becomes 6, past the size of 5, and
    // the loop ends. The min turns "no further colon" into the end of the list. Empty and relative
    // entries are skipped.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/') folders.push_back(WithoutSlash(dir) + "/velmor");
        start = end + 1;
    }
    return folders;
}

std::string VoiceWarningText(std::uint32_t id, const std::string& folder)
{
    const std::string product = win::GetAppMetaData().GetProductName();
    return id == vpm::kNoVoiceMessage ? Text(id, {folder, product}) : Text(id, {product});
}

// A changed "InstallDir" takes effect only at the next program start, as the folder is a static.
// Without a map registry the units keep the snapshot's default.
vpm::VoiceSnapshot_t CurrentVoiceSettings()
{
    // The installation folder stays for the program's run; it is chosen once.
    static const std::string installDir = VoiceInstallFolder(InstallDir(), VoiceSearchFolders());
    vpm::VoiceSnapshot_t s;
    s.installDir = installDir;
    auto& voice = VoiceSettings_t::Instance();
    s.voiceMode = voice.voiceMode.Get();
    s.promptAlert = voice.voicePromptAlert.Get();
    if (const map::Registry_t* display = map::GetRegistry())
        s.distanceUnits = static_cast<std::int32_t>(display->distanceUnitsType.Get());
    std::lock_guard<std::mutex> lock(trialMutex);
    // Applied last so that it overrides the stored mode and alert; folder and units stay as
    // stored.
    if (trial) s.voiceMode = trial->voiceMode, s.promptAlert = trial->promptAlert;
    return s;
}

vpm::OutputFactory_t VoiceOutputFactory()
{
    const char* choice = std::getenv("VELMOR_VOICE_OUTPUT");
    return vpm::MakeOutputFactory(choice != nullptr ? choice : "");
}

vpm::VoicePlayer_t& GuidanceVoice(const vpm::VoicePlayer_t::Warn_t& warn)
{
    // The warning is kept and shown once the player stands: a message box runs events, and an
    // event that reached the player while it was being built would find it half made.
    static std::optional<std::pair<std::uint32_t, std::string>> warning;
    // The warning is declared before the player, so it exists when the constructor calls the
    // lambda and outlives the player at exit. A later warning replaces one not yet shown.
    static vpm::VoicePlayer_t player(vpm::kNoVoice, &CurrentVoiceSettings, VoiceOutputFactory(),
                                     [](std::uint32_t id, const std::string& folder) { warning.emplace(id, folder); });
    if (warning && warn) {
        // Copied and cleared before the call: warn may run events that come back into this
        // function, and they must not show the same warning again.
        const auto shown = *warning;
        warning.reset();
        warn(shown.first, shown.second);
    }
    return player;
}

void SpeakTestPrompt(const VoiceTrial_t& choices, const vpm::VoicePlayer_t::Warn_t& warn)
{
    // Fetched before the trial is set, so that building the player and showing its warning happen
    // with the stored choices and without the lock held.
    vpm::VoicePlayer_t& player = GuidanceVoice(warn);
    {
        // The lock ends with this block because CurrentVoiceSettings takes the same non-recursive
        // mutex; holding it across Say would deadlock if the player asked for its settings on this
        // thread.
        std::lock_guard<std::mutex> lock(trialMutex);
        trial = choices;
    }
    player.Say(kTurnLeft, kTestAnnouncement, kTestDistance, vpm::kNoDirection, false);
    std::lock_guard<std::mutex> lock(trialMutex);
    trial.reset();
}

} // namespace app
