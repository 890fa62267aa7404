/*
 * Takes prompts off the shared queue and speaks them one at a time. Run pops until the queue is
 * empty; Speak has each item turned into phrase numbers by BuildPhrases and into open word files
 * by OpenPromptFiles, then hands them to the playback in one call. The wording is done by a
 * PromptBuilder_t made for that one prompt; its methods append to a single list, so the order of
 * their calls is the order of the words. The switches worked out beforehand decide whether tone,
 * guidance and status phrases are queued.
 */
#include "unt/vpm/VPM_VoiceEngine.h"

#include "glo/GLO_Exception.h"
#include "unt/vpm/VPM_PhraseTable.h"

#include <filesystem>

namespace vpm {

namespace {

constexpr double kSayDistanceFrom = 50.0;

// The phrase numbers of one prompt, by the rules of its language.
class PromptBuilder_t {
public:
    PromptBuilder_t(std::uint16_t language, const Switches_t& s, std::int32_t units, bool then)
        : lang_(language), s_(s), units_(units), then_(then)
    {
    }

    Phrases_t Maneuver(std::uint8_t byte, double distance, std::int32_t direction);
    Phrases_t Instruction(Instruction_t instruction, double distance, std::int32_t direction);
    Phrases_t Target(Target_t target, double distance, std::int32_t direction);

private:
    void Q(std::uint16_t p) { out_.push_back(p); }
    bool Chinese() const { return lang_ == kSimplifiedChinese || lang_ == kTraditionalChinese; }
    // A tone and phrase 166 never meet in one prompt: the tone needs then_ clear, 166 needs it
    // set.
    void AlertTone(std::uint16_t p) { if (s_.alert && !then_) Q(p); }
    void Distance(double d, std::int32_t context) { QueueDistance(out_, lang_, units_, static_cast<float>(d), context); }
    void InDistance(double d)
    {
        // The comma keeps both calls under the one if. At 280 m on the metric system English gets
        // 105, 189, 127, 90, 115, which is 250 metres. Nearer than 50 m nothing is queued, since
        // QueueDistance would read 0.
        if (d >= kSayDistanceFrom && !then_) Q(105), Distance(d, kContextManeuver);
    }
    void After() { if (lang_ == kFinnish && !then_) Q(139); }
    // Unlike After, this ignores then_; a caller that wants 139 only along with a distance has to
    // place it inside its own test, as Highway does.
    void FinnishAfter() { if (lang_ == kFinnish) Q(139); }
    // Numbers 1 to 8 become phrases 2 to 9 and 0 becomes phrase 0; the shift steps over phrase 1,
    // the test tone.
    void Ordinal(std::uint32_t n) { if (n <= 8) Q(n == 0 ? 0 : static_cast<std::uint16_t>(n + 1)); }
    void CompassPoint(std::int32_t direction);
    void Side(std::int32_t direction) { if (direction == kOnRight) Q(137); else if (direction == kOnLeft) Q(136); }
    void Exit(std::uint32_t kind, std::uint8_t byte);
    void ManeuverPhrase(std::uint32_t kind, std::uint8_t byte, double d, std::int32_t direction);
    void UTurn(double d);
    void Highway(std::uint8_t byte, double d);
    void CompassTurn(std::uint8_t byte, double d, std::int32_t direction);
    void ContinueOrDrive(std::uint16_t word, std::int32_t context, double d, std::int32_t direction);
    void Guided(Instruction_t instruction, double d, std::int32_t direction);

    std::uint16_t lang_;
    Switches_t s_;
    std::int32_t units_;
    bool then_;
    Phrases_t out_;
};

void PromptBuilder_t::CompassPoint(std::int32_t direction)
{
    static const std::uint16_t points[8] = {124, 125, 75, 156, 155, 157, 191, 126};
    // A direction outside 0 to 7 adds no word, but a caller that queues a joining phrase in front,
    // like 140 in ContinueOrDrive, must test the direction first.
    if (direction >= 0 && direction < 8) Q(points[direction]);
}

Phrases_t PromptBuilder_t::Maneuver(std::uint8_t byte, double d, std::int32_t direction)
{
    // The low five bits are the kind. Bits 6 and 7 change meaning with it: part of the exit number
    // in Exit, separate flags in the other kinds that read them.
    const std::uint32_t kind = byte & 0x1fu;
    AlertTone(159);
    if (s_.guidance) {
        if (kind == 15 || kind == 16 || kind == 18 || kind == 19) {
            Exit(kind, byte);
        } else {
            if (then_) Q(166);
            ManeuverPhrase(kind, byte, d, direction);
        }
    }
    return out_;
}

// Numbered exits of a roundabout: "take", the ordinal, the side; no distance.
void PromptBuilder_t::Exit(std::uint32_t kind, std::uint8_t byte)
{
    // The two top bits hold 0 to 3, and kinds 18 and 19 add 4: byte 0x92 is kind 18 with top bits
    // 2, so exit 6, spoken as phrase 7.
    const std::uint32_t n = (byte >> 6) + (kind >= 18 ? 4u : 0u);
    Q(then_ ? 167 : 161);
    if (lang_ != kThai) Ordinal(n);
    const bool exitWord = lang_ == kAmericanEnglish || lang_ == kBritishEnglish || Chinese();
    Q(exitWord ? 85 : (kind == 15 || kind == 18 ? 145 : 111));
    if (lang_ == kThai) Ordinal(n);
}

void PromptBuilder_t::ManeuverPhrase(std::uint32_t kind, std::uint8_t byte, double d, std::int32_t direction)
{
    // Indexed by kind. The zeros at 0 and 4 are not reached: kind 0 has no case and kind 4 goes to
    // UTurn.
    static const std::uint16_t turns[8] = {0, 66, 183, 185, 0, 184, 182, 65};
    const bool bit6 = (byte & 0x40u) != 0;
    switch (kind) {
    case 1: case 2: case 3: case 5: case 6: case 7:
        InDistance(d), After(), Q(turns[kind]);
        break;
    case 24: case 25:
        InDistance(d), After(), Q(kind == 24 ? 106 : 107);
        break;
    case 4: UTurn(d); break;
    case 8:
        if (bit6) InDistance(d), FinnishAfter(), Q(162);
        else if (!then_) {
            if (d >= kSayDistanceFrom) Q(105), Distance(d, kContextManeuver);
            Q(71);
        }
        break;
    case 10: Highway(byte, d); break;
    case 12: InDistance(d), Q(68); break;
    case 13: InDistance(d), Q(110); break;
    case 14:
        InDistance(d);
        if (lang_ == kNorwegian) Q(73);
        FinnishAfter();
        Q(81);
        break;
    case 17: CompassTurn(byte, d, direction); break;
    default: break;
    }
}

void PromptBuilder_t::UTurn(double d)
{
    const bool far = d >= kSayDistanceFrom;
    // Close to the turn Norwegian puts 192 behind 113, while the other languages put it in front.
    // A then prompt is 113 alone in every language.
    if (lang_ == kNorwegian && !then_) {
        if (far) Q(105), Distance(d, kContextManeuver), Q(113);
        else Q(113), Q(192);
        return;
    }
    if (far) InDistance(d);
    else if (!then_) Q(192);
    Q(113);
}

// Kind 10: an exit (bit 7) or a ramp, to the left when bit 6 is set.
void PromptBuilder_t::Highway(std::uint8_t byte, double d)
{
    // Byte 0xCA is kind 10 with both flags set, a left exit, phrase 84; 0x4A is a left ramp,
    // phrase 163.
    const bool left = (byte & 0x40u) != 0;
    if ((byte & 0x80u) == 0) {
        InDistance(d), FinnishAfter(), Q(left ? 163 : 164);
        return;
    }
    if (lang_ == kSimplifiedChinese) Q(161);
    if (!then_ && d >= kSayDistanceFrom) {
        Q(105), Distance(d, kContextManeuver);
        FinnishAfter();
    }
    Q(left ? 84 : 86);
}

void PromptBuilder_t::CompassTurn(std::uint8_t byte, double d, std::int32_t direction)
{
    if (d >= kSayDistanceFrom) Q(105), Distance(d, kContextManeuver);
    const std::uint16_t word = (byte & 0x40u) != 0 ? 83 : 181;
    if (lang_ == kGerman || lang_ == kDutch) CompassPoint(direction), Q(word);
    else Q(word), CompassPoint(direction);
}

Phrases_t PromptBuilder_t::Instruction(Instruction_t instruction, double d, std::int32_t direction)
{
    const auto v = static_cast<std::int32_t>(instruction);
    // Accepts 0 to 18 except 13. It has to come before the switch, whose default would pass an
    // unknown number on to Guided, where it matches no case.
    glo::Assert(v >= 0 && v <= 18 && v != 13, __FILE__, __LINE__);
    const bool thenGuided = then_ && s_.guidance;
    switch (instruction) {
    case Instruction_t::Alert: AlertTone(57); break;
    case Instruction_t::BatteryPowerLow: AlertTone(118); if (s_.status) Q(64); break;
    case Instruction_t::ExternalPowerLost: AlertTone(118); if (s_.status) Q(87); break;
    case Instruction_t::LostSatelliteReception: AlertTone(118); if (s_.status) Q(112); break;
    case Instruction_t::Calculating: if (thenGuided) Q(166); if (s_.status) Q(69); break;
    case Instruction_t::GpsIsOff: if (thenGuided) Q(166); if (s_.status) Q(98); break;
    case Instruction_t::ReadyToNavigate: if (thenGuided) Q(166); if (s_.status) Q(142); break;
    case Instruction_t::SearchingForSatellites: if (thenGuided) Q(166); if (s_.status) Q(146); break;
    case Instruction_t::Recalculate: if (thenGuided) Q(166); if (s_.status) Q(158), Q(143); break;
    case Instruction_t::OffRoute: AlertTone(118); if (s_.guidance) Q(129); break;
    case Instruction_t::Recalculating: AlertTone(118); if (s_.guidance) Q(144); break;
    default:
        if (thenGuided) Q(166);
        Guided(instruction, d, direction);
        break;
    }
    return out_;
}

void PromptBuilder_t::Guided(Instruction_t instruction, double d, std::int32_t direction)
{
    switch (instruction) {
    case Instruction_t::ArrivingAtDestination: AlertTone(57); if (s_.guidance) Q(60), Side(direction); break;
    case Instruction_t::ArrivingAtViaPoint: AlertTone(57); if (s_.guidance) Q(61), Side(direction); break;
    case Instruction_t::ArriveAtDestination: AlertTone(57); if (s_.guidance) Q(58), Side(direction); break;
    case Instruction_t::ArriveAtViaPoint:
        AlertTone(57);
        if (!s_.guidance) break;
        if (d >= kSayDistanceFrom) Q(105), Distance(d, kContextTarget);
        Q(59), Side(direction);
        break;
    case Instruction_t::Continue: ContinueOrDrive(71, kContextContinue, d, direction); break;
    case Instruction_t::Drive: ContinueOrDrive(73, kContextDrive, d, direction); break;
    case Instruction_t::Driving:
        if (!s_.guidance) break;
        if (Chinese()) CompassPoint(direction), Q(74);
        else Q(74), CompassPoint(direction);
        break;
    default: break;
    }
}

void PromptBuilder_t::ContinueOrDrive(std::uint16_t word, std::int32_t context, double d, std::int32_t direction)
{
    AlertTone(159);
    if (!s_.guidance) return;
    const bool withPoint = direction != kNoDirection;
    // Chinese has the compass point ahead of the verb, the others have it at the end: 71, 141, the
    // distance, 140, the point.
    if (Chinese() && withPoint) Q(140), CompassPoint(direction);
    Q(word);
    if (d >= kSayDistanceFrom) Q(141), Distance(d, context);
    if (!Chinese() && withPoint) Q(140), CompassPoint(direction);
}

Phrases_t PromptBuilder_t::Target(Target_t target, double d, std::int32_t direction)
{
    const auto v = static_cast<std::int32_t>(target);
    glo::Assert(v == 0 || v == 1, __FILE__, __LINE__);
    // Tested before the tone, unlike in Maneuver, so with guidance off a target prompt is empty,
    // tone included.
    if (!s_.guidance) return out_;
    AlertTone(57);
    if (target == Target_t::Destination) {
        // The Finnish context makes QueueDistance use the second word set. No 105 goes in front,
        // because here the distance opens the sentence.
        if (d >= kSayDistanceFrom) Distance(d, lang_ == kFinnish ? kContextFinnishDestination : kContextTarget);
        Q(lang_ == kJapanese && direction != kNoDirection ? 200 : 176);
    } else if (d >= kSayDistanceFrom) {
        Distance(d, kContextTarget), Q(179);
    } else {
        Q(190);
    }
    Side(direction);
    return out_;
}

} // namespace

Switches_t SwitchesFor(const VoiceItem_t& item)
{
    // A requested prompt ignores the user's voice mode and has no tone. Otherwise mode 0 leaves at
    // most the tone, 1 adds guidance and 2 adds status as well.
    if (item.requested) return {false, true, true};
    const VoiceSnapshot_t defaults;
    const VoiceSnapshot_t& s = item.settings ? *item.settings : defaults;
    return {s.promptAlert, s.voiceMode >= 1, s.voiceMode >= 2};
}

Phrases_t BuildPhrases(const VoiceItem_t& item, std::uint16_t language)
{
    const Switches_t s = SwitchesFor(item);
    if (!s.alert && !s.guidance && !s.status) return {};
    const std::int32_t units = item.settings ? item.settings->distanceUnits : 1;
    PromptBuilder_t b(language, s, units, item.then);
    // Only one of the three is worded: if several are set, the maneuver wins, then the
    // instruction.
    if (item.maneuver) return b.Maneuver(*item.maneuver, item.distance, item.direction);
    if (item.instruction) return b.Instruction(*item.instruction, item.distance, item.direction);
    if (item.target) return b.Target(*item.target, item.distance, item.direction);
    return {};
}

std::vector<std::unique_ptr<WaveFile_t>> OpenPromptFiles(const Phrases_t& phrases, std::uint16_t language,
                                                         const std::string& installDir)
{
    std::vector<std::unique_ptr<WaveFile_t>> files;
    const PhraseRow_t* row = FindPhraseRow(language);
    // The row test has to precede the path: LanguageFolder returns null for a number that is no
    // language, and a path must not be built from null.
    if (row == nullptr || installDir.empty()) return files;
    const std::filesystem::path folder = std::filesystem::path(installDir) / "VOICE" / LanguageFolder(language);
    for (const std::uint16_t p : phrases) {
        const std::vector<std::string> names = PhraseNames(*row, p);
        // Counted per phrase before any of its files is opened, so the limit never cuts a phrase
        // in half; a later, shorter phrase can still fit.
        if (files.size() + names.size() > kMaxPromptFiles) continue;
        for (const std::string& name : names) {
            if (!IsPlainBaseName(name)) continue;
            auto file = std::make_unique<WaveFile_t>();
            if (file->Open((folder / (name + ".WAV")).string())) files.push_back(std::move(file));
        }
    }
    return files;
}

VoiceEngine_t::VoiceEngine_t(SharedDeque_t& queue, std::uint16_t language, Playback_t& playback,
                             const std::atomic<bool>& stop)
    : queue_(queue), language_(language), playback_(playback), stop_(stop)
{
}

void VoiceEngine_t::Run()
{
    std::uint64_t epoch = 0;
    while (auto item = queue_.PopFrontOrStop(&epoch)) {
        // Keeps popping instead of leaving the loop, because the pop that finds the queue empty is
        // what clears the running flag that WaitUntilStopped waits for.
        if (stop_) continue;
        try {
            Speak(*item, epoch);
        } catch (const std::exception&) {
            // A prompt that cannot be built or played is lost alone; the voice goes on.
        }
    }
}

// The prompt's words go to the output together and play back to back; a stop of the player or
// of its queue (a Clear after the item was taken) ends the prompt after the word being heard.
void VoiceEngine_t::Speak(const VoiceItem_t& item, std::uint64_t epoch)
{
    const Phrases_t phrases = BuildPhrases(item, language_);
    if (phrases.empty()) return;
    const std::string installDir = item.settings ? item.settings->installDir : std::string();
    const auto files = OpenPromptFiles(phrases, language_, installDir);
    // Plain pointers in the order of files, which keeps ownership and so has to stay alive until
    // PlayPrompt has returned.
    std::vector<const WaveFile_t*> words;
    for (const auto& file : files) words.push_back(file.get());
    // The epoch is captured by value as it was when the item was taken: with 3 captured, a Clear
    // raises the queue's count to 4 and the test turns true.
    playback_.PlayPrompt(words, [this, epoch] { return stop_ || queue_.GetEpoch() != epoch; });
}

} // namespace vpm
