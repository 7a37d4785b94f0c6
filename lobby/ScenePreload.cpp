/*
 * Names the images a scene will need and passes them to the texture cache in advance. Lobby asks
 * for its own list, then the shared panels, then the frames HeroFrames builds from the selected
 * forms.
 */
#include "lobby/ScenePreload.h"

#include "platform/visuals/Texture.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/WizardManager.h"

namespace scenepreload {

// Form numbers become name prefixes: knight form 2 gives "F2.png" and "F2_man_walk_1.png". Without
// wizard data, form 1 is used.
std::vector<std::string> HeroFrames() {
    WizardManager* wizards = WizardManager::pWizardManagerInstance_;
    const std::string k = "F" + std::to_string(records::KnightForm()),
                      w = "F" + std::to_string(
                                    wizards && wizards->pWizardData ? wizards->pWizardData->nSelectMagic : 1);
    std::vector<std::string> out = {k + ".png", w + ".png"};
    auto add = [&](const std::string& base, int from, int to) {
        for (int n = from; n <= to; ++n) out.push_back(base + std::to_string(n) + ".png");
    };
    add(k + "_man_walk_", 1, 3);
    add(k + "_man_shortatk_", 1, 4);
    // Adds 4 x 4 = 16 names, from "_man_shortatk_1_1" to "_man_shortatk_4_4".
    for (int n = 1; n <= 4; ++n) add(k + "_man_shortatk_" + std::to_string(n) + "_", 1, 4);
    add(k + "_man_longatk_", 1, 4);
    add(k + "_man_crash_", 1, 3);
    add(k + "_ShortEffect_", 1, 3);
    add(k + "_LongEffect_", 1, 3);
    add(w + "_woman_walk_", 1, 3);
    add(w + "_woman_heal_", 1, 2);
    return out;
}

void Shared() {
    engine::TextureCache::instance().preloadList("preload-panels.txt");
}

void Lobby() {
    engine::TextureCache& cache = engine::TextureCache::instance();
    cache.preloadList("preload-lobby.txt");
    Shared();
    cache.preload(HeroFrames());
}

}  // namespace scenepreload
