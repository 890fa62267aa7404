/*
 * Picks an installed voice by probing for word files on disk, then turns each Say call into a
 * queue item for one background thread to speak. The caller's side and that thread meet in the
 * queue, the playback object and the stop flag. The thread alternates between waiting for items
 * and running a fresh engine, until WaitForItems returns false.
 */
#include "unt/vpm/VPM_VoicePlayer.h"

#include "unt/vpm/VPM_VoiceEngine.h"

#include <filesystem>

namespace vpm {

namespace {

bool IsFile(const std::filesystem::path& path)
{
    // The error_code overload does not throw, so a missing or unreadable folder simply counts as
    // no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string FirstName(const PhraseRow_t& row, std::uint32_t phrase)
{
    const auto names = PhraseNames(row, phrase);
    return names.empty() ? std::string() : names.front();
}

} // namespace

VoicePlayer_t::VoicePlayer_t(std::uint16_t /*language*/, SettingsSource_t settings, OutputFactory_t output, Warn_t warn)
    : settings_(std::move(settings)), warn_(std::move(warn)), playback_(std::move(output))
{
    // Set before the thread starts, because ThreadMain reads language_ without a lock. With
    // kNoVoice no thread is started and Queue drops every item.
    language_ = FindVoiceLanguage();
    if (language_ != kNoVoice) StartVoiceThread();
}

VoicePlayer_t::~VoicePlayer_t()
{
    // Flag, interrupt and shutdown all come before the join. Without the interrupt, the join could
    // last as long as the wait for the current word, up to 60 s.
    stop_ = true;
    playback_.Interrupt();
    queue_.Shutdown();
    if (thread_.joinable()) thread_.join();
}

std::uint16_t VoicePlayer_t::FindVoiceLanguage()
{
    const std::string installDir = settings_ ? settings_().installDir : std::string();
    const std::filesystem::path voice = std::filesystem::path(installDir) / "VOICE";
    for (const std::uint16_t language : PhraseTableOrder()) {
        const PhraseRow_t* row = FindPhraseRow(language);
        const std::string probe = row ? FirstName(*row, kProbePhrase) : std::string();
        // A language without a table row has an empty probe and is skipped here, so *row below is
        // not reached with a null pointer.
        if (installDir.empty() || probe.empty() || !IsPlainBaseName(probe)) continue;
        const std::filesystem::path folder = voice / LanguageFolder(language);
        if (!IsFile(folder / (probe + ".WAV"))) continue;
        // A missing tone file only warns; the language is still chosen, and the search ends at the
        // first match in table order.
        if (!IsFile(folder / (FirstName(*row, kBeepPhrase) + ".WAV")) && warn_) warn_(kNoBeepMessage, folder.string());
        return language;
    }
    if (warn_) warn_(kNoVoiceMessage, voice.string());
    return kNoVoice;
}

void VoicePlayer_t::Say(std::uint8_t maneuver, std::int32_t announcement, double distance, std::int32_t direction, bool then)
{
    VoiceItem_t item;
    item.maneuver = maneuver;
    Queue(std::move(item), announcement, distance, direction, then);
}

void VoicePlayer_t::Say(Instruction_t instruction, std::int32_t announcement, double distance, std::int32_t direction,
                        bool then)
{
    VoiceItem_t item;
    item.instruction = instruction;
    Queue(std::move(item), announcement, distance, direction, then);
}

void VoicePlayer_t::Say(Target_t target, std::int32_t announcement, double distance, std::int32_t direction, bool then)
{
    VoiceItem_t item;
    item.target = target;
    Queue(std::move(item), announcement, distance, direction, then);
}

void VoicePlayer_t::Queue(VoiceItem_t item, std::int32_t announcement, double distance, std::int32_t direction,
                          bool then)
{
    if (language_ == kNoVoice) return;
    item.announcement = announcement;
    item.distance = distance;
    item.direction = direction;
    item.then = then;
    item.requested = requested_;
    // Each item owns a snapshot taken now, so a later change of settings does not alter prompts
    // already waiting.
    item.settings = std::make_shared<const VoiceSnapshot_t>(settings_ ? settings_() : VoiceSnapshot_t());
    queue_.PushBack(std::move(item));
    if (!thread_.joinable()) StartVoiceThread();
}

// One voice thread for the player's life: it rests while the queue is empty, so that queuing a
// prompt never waits for a thread to start or end.
void VoicePlayer_t::StartVoiceThread()
{
    try {
        thread_ = std::thread([this] { ThreadMain(); });
    } catch (const std::system_error&) {
        // Tried again with the next prompt; the prompts wait meanwhile.
    }
}

void VoicePlayer_t::ThreadMain()
{
    while (queue_.WaitForItems()) {
        try {
            VoiceEngine_t(queue_, language_, playback_, stop_).Run();
        } catch (...) {
            // Nothing of a failed run stays behind; the queued prompts are spoken by the next.
            queue_.StopRunning();
        }
    }
}

void VoicePlayer_t::Stop()
{
    // The queue is cleared first because that is what cancels a prompt already taken. In the other
    // order the voice thread could see its words dropped, find the prompt not yet cancelled and
    // start its next files.
    queue_.Clear();
    playback_.StopAfterWord();
}

bool VoicePlayer_t::WaitUntilQuiet(std::uint32_t milliseconds)
{
    return queue_.WaitUntilStopped(milliseconds);
}

} // namespace vpm
