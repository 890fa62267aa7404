#ifndef VPM_VOICEENGINE_H
#define VPM_VOICEENGINE_H
// VPM_VoiceEngine.h - the voice thread's work: items from the queue turned into phrases by the
// language's rules and the voice settings of the item, the phrases into word files, the files
// of a prompt handed to the output together and played back to back.

#include "unt/vpm/VPM_SharedDeque.h"
#include "unt/vpm/VPM_SpokenNumbers.h"
#include "unt/vpm/VPM_WaveOut.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vpm {

constexpr std::size_t kMaxPromptFiles = 40;

// What an item may say, from its voice settings or its requested flag.
struct Switches_t {
    bool alert = false;
    bool guidance = false;
    bool status = false;
};
Switches_t SwitchesFor(const VoiceItem_t& item);

// The phrases of one item in the language, empty when nothing may be said of it. Throws
// glo::Assert_t for an instruction or target that does not exist.
Phrases_t BuildPhrases(const VoiceItem_t& item, std::uint16_t language);

// The word files of a language folder below installDir, for the phrases in order; files that are
// missing or do not open are left out, and so is a phrase that would take the list past 40.
std::vector<std::unique_ptr<WaveFile_t>> OpenPromptFiles(const Phrases_t& phrases, std::uint16_t language,
                                                         const std::string& installDir);

class VoiceEngine_t {
public:
    // stop, when set, ends the prompt being played after its current word; so does a Clear of the
    // queue after the prompt was taken.
    VoiceEngine_t(SharedDeque_t& queue, std::uint16_t language, Playback_t& playback,
                  const std::atomic<bool>& stop);
    virtual ~VoiceEngine_t() = default;

    // Speaks items until the queue is found empty (which clears the running flag).
    void Run();

private:
    void Speak(const VoiceItem_t& item, std::uint64_t epoch);

    SharedDeque_t& queue_;
    std::uint16_t language_;
    Playback_t& playback_;
    const std::atomic<bool>& stop_;
};

} // namespace vpm

#endif
