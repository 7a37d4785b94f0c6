// A battle set up on crafted records (one a line, as in lobby_profile: the
// stage, heroes, skills, money, helper marks...): the managers load them,
// a battle scene opens on the saved floor, runs ten seconds of waves, is
// tapped all over (skills, pause, the stage-end panels) and runs on.

#include "FuzzSupport.h"
#include "battle/Game.h"
#include "platform/core/Clock.h"
#include "platform/scene/Director.h"
#include "state/GameApp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::GameSetUp();
    engine::Random::seed(12345);
    fuzzsupport::StoreRecordLines(fuzzsupport::Text(data, size));
    fuzzsupport::LoadManagers();
    if (engine::Scene* scene = Game::CreateScene()) {
        engine::Director::getInstance()->runWithScene(scene);
        fuzzsupport::Frames(600);
        fuzzsupport::TapAround(4, 6, 15);
        fuzzsupport::Frames(300);
    }
    fuzzsupport::GameTearDown();
    return 0;
}
