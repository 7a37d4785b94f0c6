// The lobby heard through the desktop's sound device, played into a file by
// SDL's disk audio driver: a tap on the portal with the sound on is heard;
// with the sound off the device plays silence.

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "IntroFixture.h"
#include "platform/core/AudioMixer.h"
#include "platform/desktop/DesktopAudio.h"

namespace {

namespace fs = std::filesystem;

class SoundDeviceTest : public IntroTest {
  protected:
    void SetUp() override {
        IntroTest::SetUp();
        Data().UPGRADE_G = 2;
        Data().CHG = Data().STEvent = true;
        file_ = fs::path(EF_BINARY_DIR) / ("sound_device_" + std::to_string(::getpid()) + ".raw");
        fs::remove(file_);
        // As fast as the test takes the samples, not in real time.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override {
        engine::AudioEngine::instance().setOutput(nullptr);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        fs::remove(file_);
        IntroTest::TearDown();
    }

    // Taps the portal in a floor view and returns what the device played
    // until 0.4 s after the tap.
    std::vector<std::int16_t> TapThePortal(bool sound) {
        Data().bSound = sound;
        Return(21);
        StepSeconds(1.0f);
        std::string why;
        std::unique_ptr<engine::AudioMixer> device = engine::OpenDesktopAudio(&why);
        if (!device) {
            ADD_FAILURE() << "no disk audio device: " << why;
            return {};
        }
        engine::AudioMixer* mixer = device.get();
        engine::AudioEngine::instance().setOutput(std::move(device));
        engine::AudioEngine::instance().clearCalls();
        EXPECT_TRUE(TapImage("portal.png"));
        EXPECT_EQ(AudioCount("playEffect btn1.wav"), sound ? 1 : 0);
        const std::uint64_t until = mixer->framesMixed() + mixer->sampleRate() * 4 / 10;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mixer->framesMixed() < until && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_GE(mixer->framesMixed(), until) << "the device stopped taking samples";
        engine::AudioEngine::instance().setOutput(nullptr);  // closes the device: the file is complete
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    fs::path file_;
};

TEST_F(SoundDeviceTest, ATapWithTheSoundOnIsHeard) {
    const std::vector<std::int16_t> samples = TapThePortal(true);
    ASSERT_GE(samples.size(), 44100u * 4 / 10);
    std::size_t loud = 0;
    for (std::int16_t s : samples) loud += std::abs(s) > 1000 ? 1 : 0;
    // The click's tone: 80 to 250 ms at 44.1 kHz, most of it well above silence.
    EXPECT_GT(loud, 1000u);
}

TEST_F(SoundDeviceTest, WithTheSoundOffTheDevicePlaysSilence) {
    const std::vector<std::int16_t> samples = TapThePortal(false);
    ASSERT_GE(samples.size(), 44100u * 4 / 10);
    std::size_t heard = 0;
    for (std::int16_t s : samples) heard += s != 0 ? 1 : 0;
    EXPECT_EQ(heard, 0u);
}

}  // namespace
