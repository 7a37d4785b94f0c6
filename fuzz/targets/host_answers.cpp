// Host answers the game reads: one a line, in this order: every text key
// (texts used as formats and labels), the language, its detail, the country
// code, the quest result, the video reward status, the video check, the
// cloud load result, the pause check, the install check, the day and the
// time, the rank, the video end, the cloud load check and the player id
// ("default" keeps the desktop's answer). Then the lobby, taps over the
// screen (panels, the shop, the portal into a battle) and a battle.

#include <vector>

#include "FuzzSupport.h"
#include "battle/Game.h"
#include "platform/core/Clock.h"
#include "platform/scene/Director.h"
#include "state/GameApp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::GameSetUp();
    engine::Random::seed(7);
    static const char* const methods[] = {
        "getStringFromKey",   "GetPreferredLanguage", "GetPreferredLanguageDteail",
        "GetISOCountry",      "GetQuestResult",       "GetVideoRewardCallBackStatus",
        "isViedeoAd",         "LoadDataSuccess",      "GoPauseCheck",
        "isPackageExisted",   "getDayMMdd",           "getTimeHHMM",
        "GetMyRank",          "FinishRewardVideo",    "CheckLoadDataForCloud",
        "GetGoogleIdFromJava"};
    const std::string text = fuzzsupport::Text(data, size);
    std::size_t start = 0;
    for (const char* method : methods) {
        if (start > text.size()) break;
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        fuzzsupport::HostAnswer(method, text.substr(start, end - start));
        start = end + 1;
    }
    GameApp app;
    app.OnLaunch();
    fuzzsupport::Frames(120);
    fuzzsupport::TapAround(4, 6, 15);
    app.OnEnterBackground();
    app.OnEnterForeground();
    fuzzsupport::Frames(30);
    fuzzsupport::GameTearDown();
    fuzzsupport::LoadManagers();
    if (engine::Scene* scene = Game::CreateScene()) {
        engine::Director::getInstance()->runWithScene(scene);
        fuzzsupport::Frames(300);
        fuzzsupport::TapAround(4, 6, 10);
    }
    fuzzsupport::GameTearDown();
    return 0;
}
