#include "lobby/Intro.h"

#include "lobby/GameHelper.h"

const char* const ConsentCountries::kCodes[ConsentCountries::kCount] = {
    "AT", "BE", "HR", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
    "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};

bool ConsentCountries::Contains(const std::string& country) {
    for (const char* code : kCodes)
        if (country == code) return true;
    return false;
}

const char* const SOUND_CREDIT = "Sound effects: freesound.org";

Intro::~Intro() = default;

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
    GameHelper* helper = GameHelper::CreateInstance();
    helper->nSceneId = SCENE_LOBBY;
    helper->bPopupOpen = false;
    helper->bVideoBoost = false;
    if (!helper->bLobbyVisited) helper->SetDailyGiftFlag();
    return true;
}

void Intro::ExitLayer() {
    engine::Layer::onExit();
}

void Intro::onExit() {
    ExitLayer();
}

void Intro::OnBackKey() {}
