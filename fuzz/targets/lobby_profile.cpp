// A saved profile of arbitrary records (one a line: the first byte picks the
// record, the rest is its JSON), then the launch into the lobby, a few
// seconds of frames and taps over the whole screen (panels, popups, the
// portal into a battle), and the background save.

#include "FuzzSupport.h"
#include "platform/core/Clock.h"
#include "state/GameApp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::GameSetUp();
    engine::Random::seed(7);
    fuzzsupport::StoreRecordLines(fuzzsupport::Text(data, size));
    GameApp app;
    app.OnLaunch();
    fuzzsupport::Frames(120);
    fuzzsupport::TapAround(4, 6, 20);
    fuzzsupport::Frames(60);
    fuzzsupport::TapAround(3, 3, 10);
    app.OnEnterBackground();
    app.OnEnterForeground();
    fuzzsupport::Frames(30);
    fuzzsupport::GameTearDown();
    return 0;
}
