#include "lobby/Intro.h"

#include "lobby/GameHelper.h"

engine::Scene* Intro::CreateScene() {
    engine::Scene* scene = engine::Scene::create();
    if (Intro* layer = Intro::create()) scene->addChild(layer);
    return scene;
}

Intro* Intro::create() {
    Intro* layer = engine::autoreleased(new Intro());
    return layer->InitLayer() ? layer : nullptr;
}

bool Intro::InitLayer() {
    // The lobby marks and, on the first entry of a run, the day count. The
    // lobby itself (logos, title, floor view, heroes, portal, top bar and
    // overlay) is not built yet: the layer stays empty.
    GameHelper* helper = GameHelper::CreateInstance();
    helper->nSceneId = SCENE_LOBBY;
    helper->bPopupOpen = false;
    helper->bVideoBoost = false;
    if (!helper->bLobbyVisited) helper->SetDailyGiftFlag();
    return true;
}
