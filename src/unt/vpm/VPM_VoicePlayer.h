#ifndef VPM_VOICEPLAYER_H
#define VPM_VOICEPLAYER_H
// VPM_VoicePlayer.h - the navigator's voice: chooses the installed voice language once, queues
// prompts with the voice settings of the moment and runs the voice thread that speaks them. The
// caller never waits for speech.

#include "thr/THR_Event.h"
#include "unt/vpm/VPM_PhraseTable.h"
#include "unt/vpm/VPM_SharedDeque.h"
#include "unt/vpm/VPM_WaveOut.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vpm {

// The resource string ids of the two warnings of the voice choice.
constexpr std::uint32_t kNoVoiceMessage = 10200;       // %0 the voice folder, %1 the product
constexpr std::uint32_t kNoBeepMessage = 10201;        // %0 the product

class VoicePlayer_t {
public:
    // The voice settings of this moment; called on the caller's thread for every prompt.
    using SettingsSource_t = std::function<VoiceSnapshot_t()>;
    // Shows a warning by resource string id; voiceFolder is the folder looked in.
    using Warn_t = std::function<void(std::uint32_t id, const std::string& voiceFolder)>;

    // The given language is replaced by the first installed voice (FindVoiceLanguage).
    VoicePlayer_t(std::uint16_t language, SettingsSource_t settings, OutputFactory_t output, Warn_t warn = {});
    // Drops the waiting prompts, ends the prompt being spoken after its word and waits for the
    // voice thread, so that it never outlives the queue and the output.
    virtual ~VoicePlayer_t();
    VoicePlayer_t(const VoicePlayer_t&) = delete;
    VoicePlayer_t& operator=(const VoicePlayer_t&) = delete;

    std::uint16_t FindVoiceLanguage();
    std::uint16_t GetLanguage() const noexcept { return language_; }

    void Say(std::uint8_t maneuver, std::int32_t announcement, double distance, std::int32_t direction, bool then);
    void Say(Instruction_t instruction, std::int32_t announcement, double distance, std::int32_t direction, bool then);
    void Say(Target_t target, std::int32_t announcement, double distance, std::int32_t direction, bool then);

    // Set around a prompt the user asked for: it is spoken whatever the voice mode, without tone.
    void SetRequested(bool requested) noexcept { requested_ = requested; }

    // Silences the voice: drops the waiting prompts and ends the prompt being spoken after the
    // word being heard. Prompts queued afterwards are spoken as usual.
    void Stop();

    // Waits until the voice thread has spoken everything queued; false when the time ran out.
    bool WaitUntilQuiet(std::uint32_t milliseconds);

    SharedDeque_t& GetQueue() noexcept { return queue_; }

private:
    void Queue(VoiceItem_t item, std::int32_t announcement, double distance, std::int32_t direction, bool then);
    void StartVoiceThread();
    void ThreadMain();

    SettingsSource_t settings_;
    Warn_t warn_;
    std::uint16_t language_ = kNoVoice;
    bool requested_ = false;
    SharedDeque_t queue_;
    Playback_t playback_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace vpm

#endif
