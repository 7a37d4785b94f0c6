// Placeholder sounds, the mixer that plays the audio engine's calls, and
// the engine handing its calls to an output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/core/AudioMixer.h"
#include "platform/core/PlaceholderSound.h"

namespace {

using namespace engine;

// Every sound the game asks for.
const char* const kEffects[] = {
    "area_pass.mp3", "bigsword.wav",  "blackhole.wav", "btn1.wav",     "btn2.mp3", "change_flight.wav",
    "dragon.mp3",    "fail.mp3",      "fire.wav",      "fireball.mp3", "ice.wav",  "long_atk.mp3",
    "me_down.mp3",   "safe_pung.mp3", "short_atk.mp3", "thunder.wav",  "wind.wav"};
const char* const kMusic[] = {"main.mp3", "battle_bg1.mp3", "battle_bg2.mp3"};
// At 8000 frames a second an 80 ms tone is 640 samples, so whole sounds stay small enough to
// compare sample by sample.
constexpr int kRate = 8000;

// Gives 0 for an empty vector, so the checks that a peak exceeds 0.1 also fail when no samples
// were made.
float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

TEST(PlaceholderSoundTest, EachEffectIsAShortToneOfItsOwn) {
    std::set<int> pitches;
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        const PlaceholderSound::Tone t = PlaceholderSound::EffectTone(name);
        EXPECT_GE(t.ms, 80);
        EXPECT_LE(t.ms, 250);
        EXPECT_GE(t.hz, 220.0f);
        EXPECT_LE(t.hz, 1100.0f);
        // Pitches are cut to whole hertz, so 440.2 and 440.9 count as one. With 17 names and at
        // least 15 pitches required, at most two names may fall on a pitch already taken.
        pitches.insert(static_cast<int>(t.hz));
        const std::vector<float> s = PlaceholderSound::Effect(name, kRate);
        EXPECT_EQ(s.size(), static_cast<std::size_t>(kRate * t.ms / 1000));
        EXPECT_GT(Peak(s), 0.1f);
        EXPECT_LE(Peak(s), 1.0f);
        EXPECT_NEAR(s.back(), 0.0f, 0.01f) << "fades out";
        // Exact equality on floats holds only if the generator is deterministic. The mixer tests
        // below depend on that: they generate a sound again and use it as the expected output.
        EXPECT_EQ(s, PlaceholderSound::Effect(name, kRate)) << "the same name, the same sound";
    }
    EXPECT_GE(pitches.size(), 15u) << "names sound apart";
}

TEST(PlaceholderSoundTest, MusicIsAFigureThatLoopsWithoutAClick) {
    std::vector<std::vector<float>> tracks;
    for (const char* name : kMusic) {
        SCOPED_TRACE(name);
        const std::vector<float> s = PlaceholderSound::Music(name, kRate);
        // An ASSERT, because front() and back() below are undefined on an empty vector.
        ASSERT_GE(s.size(), static_cast<std::size_t>(kRate));  // at least a second
        EXPECT_GT(Peak(s), 0.1f);
        EXPECT_LE(Peak(s), 1.0f);
        // The loop's seam: both ends at silence.
        EXPECT_NEAR(s.front(), 0.0f, 0.01f);
        EXPECT_NEAR(s.back(), 0.0f, 0.01f);
        // Compares with the tracks already collected, so three names give 0 + 1 + 2 = 3
        // comparisons, which covers every pair.
        for (const auto& other : tracks) EXPECT_NE(s, other);
        tracks.push_back(s);
    }
}

// Mixer output as floats in [-1, 1].
std::vector<float> Mix(AudioMixer& m, int frames) {
    // Filled with a non-zero value first, so frames the mixer leaves unwritten read as about 0.377
    // and fail a silence check.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames), 12345);
    m.mix(out.data(), frames);
    std::vector<float> f;
    // Dividing by 32767 maps the top sample to exactly 1.0. A sample of -32768 would come out just
    // beyond -1 and fail the loudness bound in the volume test.
    for (std::int16_t v : out) f.push_back(v / 32767.0f);
    return f;
}

// Wants exact zeros, with no tolerance. An empty vector counts as silent.
bool Silent(const std::vector<float>& s) {
    return std::all_of(s.begin(), s.end(), [](float v) { return v == 0.0f; });
}

TEST(AudioMixerTest, EffectsOverMusicFollowTheirVolumes) {
    AudioMixer m(kRate);
    EXPECT_TRUE(Silent(Mix(m, 256))) << "nothing playing";
    EXPECT_FALSE(m.sounding());

    const std::vector<float> tone = PlaceholderSound::Effect("btn1.wav", kRate);
    const std::vector<float> music = PlaceholderSound::Music("main.mp3", kRate);
    m.playEffect(1, "btn1.wav", false);
    // The 100 frames past the tone's end show whether the effect stops by itself.
    std::vector<float> once = Mix(m, static_cast<int>(tone.size()) + 100);
    // The tolerance of 1/16000 is about two steps of a 16-bit sample, which leaves room for
    // rounding in the mixer. Every 97th sample is checked, not the whole tone.
    for (std::size_t i = 0; i < tone.size(); i += 97) EXPECT_NEAR(once[i], tone[i], 1.0f / 16000);
    EXPECT_TRUE(Silent(std::vector<float>(once.begin() + tone.size(), once.end()))) << "an effect plays once";
    EXPECT_FALSE(m.sounding());

    m.playMusic("main.mp3", true);
    // Both volumes are set after their sound has started, so they must act on what is already
    // playing. Music and effect start on the same frame, which lets index i address both
    // references; 400 frames also stay inside the shortest allowed tone of 640.
    m.setMusicVolume(0.5f);
    m.playEffect(2, "btn1.wav", false);
    m.setEffectsVolume(0.25f);
    std::vector<float> both = Mix(m, 400);
    for (std::size_t i = 0; i < both.size(); i += 37)
        EXPECT_NEAR(both[i], std::clamp(music[i] * 0.5f + tone[i] * 0.25f, -1.0f, 1.0f), 1.0f / 16000) << i;

    // The music loops past its end.
    AudioMixer loop(kRate);
    loop.playMusic("main.mp3", true);
    // Plays exactly one pass and discards it, so the next 300 frames must match the track from its
    // first sample.
    Mix(loop, static_cast<int>(music.size()));
    std::vector<float> again = Mix(loop, 300);
    for (std::size_t i = 0; i < again.size(); i += 29) EXPECT_NEAR(again[i], music[i], 1.0f / 16000);
    AudioMixer once2(kRate);
    once2.playMusic("main.mp3", false);
    Mix(once2, static_cast<int>(music.size()));
    EXPECT_TRUE(Silent(Mix(once2, 300))) << "music without loop ends";

    // Volumes out of range are held to [0, 1]; zero is silence.
    AudioMixer loud(kRate);
    loud.setEffectsVolume(7.0f);
    // Thirty copies start on the same frame and add up in step, so the sum has to be limited
    // instead of wrapping around in 16 bits.
    for (int id = 0; id < 30; ++id) loud.playEffect(id, "btn1.wav", false);
    for (float v : Mix(loud, 400)) EXPECT_LE(std::abs(v), 1.0f);
    AudioMixer mute(kRate);
    // A negative volume must become 0; used as it is, it would play the effect inverted and still
    // audible.
    mute.setEffectsVolume(-1.0f);
    mute.setMusicVolume(0.0f);
    mute.playMusic("main.mp3", true);
    mute.playEffect(1, "fire.wav", false);
    EXPECT_TRUE(Silent(Mix(mute, 400)));
}

TEST(AudioMixerTest, PauseResumeAndStop) {
    AudioMixer m(kRate);
    const std::vector<float> music = PlaceholderSound::Music("main.mp3", kRate);
    m.playMusic("main.mp3", true);
    m.playEffect(1, "fire.wav", true);
    m.playEffect(2, "ice.wav", true);
    // Moves the music on by 100 frames, the offset the check after the pause relies on.
    Mix(m, 100);
    m.pauseMusic();
    m.pauseAllEffects();
    EXPECT_FALSE(m.sounding());
    EXPECT_TRUE(Silent(Mix(m, 300))) << "in the background";
    // The effects are stopped while paused. Resuming must not bring them back, so the output
    // afterwards has to equal the music alone.
    m.stopEffect(1);
    m.stopEffect(2);
    m.resumeAllEffects();
    m.resumeMusic();
    EXPECT_TRUE(m.sounding());
    std::vector<float> after = Mix(m, 200);
    // The 300 silent frames must not advance the music: it continues at frame 100, not 400.
    for (std::size_t i = 0; i < after.size(); i += 13)
        EXPECT_NEAR(after[i], music[100 + i], 1.0f / 16000) << "goes on where it paused";
    m.stopMusic();
    m.playEffect(3, "wind.wav", true);
    m.stopAllEffects();
    EXPECT_TRUE(Silent(Mix(m, 300)));
    // Silent and paused frames count too: 100 + 300 + 200 + 300 = 900.
    EXPECT_EQ(m.framesMixed(), 100u + 300 + 200 + 300);
}

// Turns each call it receives into a line of text in a vector owned by the test. That vector must
// live as long as the engine holds this output, so the test detaches the output before the vector
// goes out of scope.
class RecordingOutput : public AudioOutput {
  public:
    explicit RecordingOutput(std::vector<std::string>* log) : log_(log) {}
    void preload(const std::string& f, bool music) override { add("preload " + f + (music ? " music" : "")); }
    void playMusic(const std::string& f, bool loop) override { add("music " + f + (loop ? " loop" : "")); }
    void stopMusic() override { add("stop music"); }
    void pauseMusic() override { add("pause music"); }
    void resumeMusic() override { add("resume music"); }
    // std::to_string prints six decimals, so 0.5 is logged as "0.500000".
    void setMusicVolume(float v) override { add("music volume " + std::to_string(v)); }
    void playEffect(unsigned id, const std::string& f, bool loop) override {
        add("effect " + std::to_string(id) + " " + f + (loop ? " loop" : ""));
    }
    void stopEffect(unsigned id) override { add("stop " + std::to_string(id)); }
    void stopAllEffects() override { add("stop effects"); }
    void pauseAllEffects() override { add("pause effects"); }
    void resumeAllEffects() override { add("resume effects"); }
    void setEffectsVolume(float v) override { add("effects volume " + std::to_string(v)); }

  private:
    void add(const std::string& s) { log_->push_back(s); }
    std::vector<std::string>* log_;
};

TEST(AudioTest, CallsGoToTheOutputAndStayRecorded) {
    AudioEngine& a = AudioEngine::instance();
    // The engine is a shared instance. Detaching the output, setting a known volume and clearing
    // the record keep earlier use of it from affecting the counts below.
    a.setOutput(nullptr);
    a.setBackgroundMusicVolume(0.5f);
    a.clearCalls();
    std::vector<std::string> heard;
    a.setOutput(std::make_unique<RecordingOutput>(&heard));
    EXPECT_EQ(heard, (std::vector<std::string>{"music volume 0.500000", "effects volume 1.000000"}))
        << "a new output starts at the current volumes";
    heard.clear();
    a.preloadBackgroundMusic("main.mp3");
    a.preloadEffect("btn1.wav");
    a.playBackgroundMusic("main.mp3", true);
    // The engine chooses the id, so the expected lines are built from the value returned here.
    unsigned id = a.playEffect("fire.wav", true);
    a.stopEffect(id);
    a.pauseAllEffects();
    a.pauseBackgroundMusic();
    a.resumeBackgroundMusic();
    a.resumeAllEffects();
    a.stopAllEffects();
    a.stopBackgroundMusic();
    a.unloadEffect("btn1.wav");
    const std::string sid = std::to_string(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"preload main.mp3 music", "preload btn1.wav",
                                               "music main.mp3 loop", "effect " + sid + " fire.wav loop",
                                               "stop " + sid, "pause effects", "pause music", "resume music",
                                               "resume effects", "stop effects", "stop music"}));
    // Twelve calls are recorded but eleven heard: unloadEffect stays in the engine's record and
    // sends nothing to the output.
    EXPECT_EQ(a.calls().size(), 12u) << "the record is kept as before";
    EXPECT_EQ(a.calls()[2], "playBackgroundMusic main.mp3 loop");
    // With no output the engine still accepts calls, and the old one hears nothing more, so the
    // count stays at 11.
    a.setOutput(nullptr);
    a.playEffect("btn1.wav");
    EXPECT_EQ(heard.size(), 11u);
    // Puts the music volume at full again, since the instance outlives this test.
    a.setBackgroundMusicVolume(1.0f);
}

}  // namespace
