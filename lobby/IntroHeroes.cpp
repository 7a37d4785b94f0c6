// Intro: the heroes, dwarfs and pet on the floor, their walk out of the
// portal, the floor story or chatter, and the build after a battle with its
// guides and ad cadence.

#include "battle/GameLogicManager.h"
#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/IntroRecords.h"
#include "platform/core/Saturate.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/rules/RecordAccess.h"

namespace {

using gameshared::Text;

using gameshared::KnightWalkFrame;

// Places the lobby's figures and decides what greets the player. SetHero builds the knight,
// wizard, dwarfs and pet, lets them walk out of the portal on a return, and then starts either the
// floor's story or the chatter, with a chance for the show-off popup before it. RefreshHero
// rebuilds the tagged figures at their places. AfterBattleBuild chooses the guides first, because
// a guide shown there holds back the turn of LobbyAdCadence, which spreads full ads and the review
// request over a cycle of four.
engine::Action* WalkForever(engine::Animation* animation, float delay) {
    animation->setDelayPerUnit(delay);
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

// A figure added with kInvalidTag gets no tag of its own, so the lobby cannot look it up or remove
// it by tag as it does the knight, wizard and pet.
engine::Sprite* AddFigure(Intro* layer, const std::string& image, float x, float y, int tag) {
    engine::Sprite* s = Commons::CreateSprite(image);
    s->setAnchorPoint({0, 0});
    s->setPosition(x, y);
    if (tag == engine::kInvalidTag)
        layer->addChild(s, 5);
    else
        layer->addChild(s, 5, tag);
    return s;
}

engine::Sprite* MakeKnight(Intro* layer) {
    engine::Sprite* knight = AddFigure(layer, KnightWalkFrame(1), 194, 230, LOBBY_TAG_KNIGHT);
    knight->setFlipX(true);
    // Going back over frame 2 closes the loop without a jump from 3 to 1; one round takes 0.8
    // seconds.
    knight->runAction(gameshared::FramesForever(
        {KnightWalkFrame(1), KnightWalkFrame(2), KnightWalkFrame(3), KnightWalkFrame(2)}, 0.2f));
    return knight;
}

engine::Sprite* MakeWizard(Intro* layer) {
    engine::Sprite* wizard = AddFigure(layer, Intro::WizardWalkFrameName(), 0, 230, LOBBY_TAG_WIZARD);
    // The place depends on the sprite's own width, so it is set after the sprite exists: an image
    // 60 wide stands at x 264.
    wizard->setPositionX(wizard->getContentSize().width + 204);
    wizard->setFlipX(true);
    engine::Animation* walk = engine::Animation::create();
    records::Helper()->WizardAniWalk(walk);
    wizard->runAction(WalkForever(walk, 0.2f));
    return wizard;
}

engine::Sprite* MakePet(Intro* layer) {
    engine::Sprite* pet = AddFigure(layer, "Pet1.png", 305, 345, LOBBY_TAG_PET);
    pet->setFlipX(true);
    pet->runAction(gameshared::FramesForever({"Pet1.png", "Pet2.png"}, 0.3f));
    // Runs beside the frame change. The two moves cancel out, so the pet bobs 7 points without
    // drifting.
    pet->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(0.5f, {0, -7}), engine::MoveBy::create(0.5f, {0, 7})})));
    return pet;
}

bool HasPet() {
    EnergyData* energy = records::Energy();
    return energy && energy->bHasP;
}

// The two worker dwarfs behind the wizard; the first one.
engine::Sprite* MakeDwarfs(Intro* layer, const engine::Sprite* wizard) {
    EnergyData* energy = records::Energy();
    const std::string prefix = energy && energy->bDDworf ? "G_WWorker_1_" : "WWorker_1_";
    engine::Sprite* first = nullptr;
    // Starts at the wizard's x and moves on by each dwarf's width less 10, so the dwarfs overlap a
    // little. With a wizard 60 wide and dwarfs 50 wide, they stand at x 304 and 344.
    float x = wizard->getContentSize().width + 204;
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* dwarf = AddFigure(layer, prefix + "1.png", x, 230, engine::kInvalidTag);
        x += dwarf->getContentSize().width - 10;
        dwarf->setPositionX(x);
        dwarf->runAction(gameshared::FramesForever(
            {prefix + "1.png", prefix + "2.png", prefix + "3.png", prefix + "2.png"}, 0.2f));
        if (i == 0) first = dwarf;
    }
    return first;
}

// Back from a battle: the heroes (and the pet) step out of the portal in a
// flower burst to their places.
void WalkOutOfThePortal(Intro* layer, engine::Sprite* knight, engine::Sprite* wizard, engine::Sprite* pet) {
    // The portal item must exist; SetHero checks it before the call.
    const engine::Vec2 p = layer->pPortalItem->getPosition();
    const engine::Size portal = layer->pPortalItem->getContentSize();
    const float mid = p.x + portal.width / 2;
    if (pet) pet->setPosition(mid - pet->getContentSize().width / 2, p.y);
    // The wizard shares this start, which is centred by the knight's width.
    const engine::Vec2 start(mid - knight->getContentSize().width / 2, p.y);
    knight->setPosition(start);
    wizard->setPosition(start);

    if (engine::ParticleSystem* burst = engine::ParticleSystem::create("Flower.plist")) {
        burst->setAnchorPoint({0, 0});
        burst->setScale(1.5f);
        const engine::Size bs = burst->getContentSize();
        // The content size is taken without the scale, so it is multiplied by 1.5 before halving.
        // With the portal's middle at x 200 and a burst 100 wide, the left edge is at x 125.
        burst->setPosition(mid - bs.width * 1.5f / 2, p.y + portal.height / 2 - bs.height * 1.5f / 2);
        burst->setDuration(1);
        burst->setLife(1);
        layer->addChild(burst, 4);
    }

    // The figures are turned round for the walk and flipped back at the end to the facing they
    // were built with.
    knight->setFlipX(false);
    knight->runAction(
        engine::Sequence::create({engine::MoveTo::create(0.5f, {194, 230}), engine::DelayTime::create(0.2f),
                                  engine::FlipX::create(true)}));
    wizard->setFlipX(false);
    wizard->runAction(
        engine::Sequence::create({engine::MoveTo::create(0.5f, {wizard->getContentSize().width + 204, 230}),
                                  engine::FlipX::create(true)}));
    if (pet) {
        pet->setFlipX(false);
        pet->runAction(
            engine::Sequence::create({engine::MoveTo::create(0.5f, {305, 345}),
                                      engine::DelayTime::create(0.2f), engine::FlipX::create(true)}));
    }
}

// Once per save version: the guide to the new dungeon.
void NewDungeonGuide(Intro* layer) {
    EnergyData* energy = records::Energy();
    // Any version other than 6 shows the guide, and writing 6 keeps later builds from repeating
    // it.
    if (!energy || energy->version == 6) return;
    energy->version = 6;
    layer->FieldGuide(false, Text("new_dungeon"), 4, 0);
    records::Helper()->bNewDungeon = true;
}

// The floor stories: the floor whose story is due (the record's BF_TALK), its
// check, and the story due after it (the ending stays due).
struct FloorStory {
    int floor;
    void (Intro::*check)(float);
    int next;
};

// Each next value has to be a floor in this table, or no further story would start. After the
// story of floor 81 the ending on floor 1001 is due.
const FloorStory kFloorStories[] = {
    {11, &Intro::Story11Check, 21}, {21, &Intro::Story21Check, 31},   {31, &Intro::Story31Check, 41},
    {41, &Intro::Story41Check, 51}, {51, &Intro::Story51Check, 61},   {61, &Intro::Story61Check, 71},
    {71, &Intro::Story71Check, 81}, {81, &Intro::Story81Check, 1001}, {1001, &Intro::EndingCheck, 1001},
};

// Starts the story due on this floor; false when none is.
bool StartFloorStory(Intro* layer) {
    GameHelperData* data = records::HelperData();
    // The floor must match exactly: with 21 due, floor 20 and floor 22 both start nothing.
    if (!data || data->BF_TALK != records::Floor()) return false;
    for (const FloorStory& story : kFloorStories) {
        if (story.floor != data->BF_TALK) continue;
        // The step is reset before the check is scheduled, so the story begins at its first step.
        // The next story is recorded as this one starts, not when it ends.
        layer->nStoryStep = 0;
        layer->schedule(story.check, 0.1f);
        data->BF_TALK = story.next;
        return true;
    }
    return false;
}

// The show-off popup's floor: set to the next tenth floor when unset, and
// moved ten floors on once shown on it.
void ShowOffTurn(Intro* layer) {
    GameHelperData* data = records::HelperData();
    if (records::Helper()->bPopupOpen || !data) return;
    const int floor = records::Floor();
    // Floor 7 gives 10, floor 20 and floor 23 both give 30. The 10LL makes the product 64 bits
    // wide, so it cannot overflow before it is cut to int.
    if (data->nSF <= 0) data->nSF = floor < 10 ? 10 : engine::SaturatingToInt((floor / 10 + 1) * 10LL);
    // When GoShowOff returns false the turn is kept, and the next build on this floor tries again.
    if (data->nSF == floor && layer->GoShowOff()) data->nSF = engine::SaturatingAdd(data->nSF, 10);
}

}  // namespace

std::string Intro::WizardWalkFrameName() {
    // With magic 3 selected the name is "F3_woman_walk_1.png"; without a record, 1 is used.
    WizardData* wizard = records::Wizard();
    return "F" + Commons::IntToString(wizard ? wizard->nSelectMagic : 1) + "_woman_walk_1" + ".png";
}

void Intro::SetHero() {
    engine::Sprite* knight = MakeKnight(this);
    engine::Sprite* wizard = MakeWizard(this);
    pDwarf = MakeDwarfs(this, wizard);
    engine::Sprite* pet = HasPet() ? MakePet(this) : nullptr;
    if (records::Helper()->bLobbyVisited && pPortalItem) WalkOutOfThePortal(this, knight, wizard, pet);
    NewDungeonGuide(this);
    if (StartFloorStory(this)) return;  // the story starts the chatter when it ends
    // Comes after the story check, so the popup does not open over a story that has just started.
    ShowOffTurn(this);
    schedule(&Intro::Field_ments, 4.4f);
}

void Intro::RefreshHero() {
    removeChildByTag(LOBBY_TAG_KNIGHT, true);
    removeChildByTag(LOBBY_TAG_WIZARD, true);
    // Read once, so that removing and rebuilding follow the same answer. The dwarfs are left as
    // they are.
    const bool pet = HasPet();
    if (pet) removeChildByTag(LOBBY_TAG_PET, true);
    MakeKnight(this);
    MakeWizard(this);
    if (pet) MakePet(this);
}

void Intro::AfterBattleBuild() {
    MakeDungeonReal();

    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    const int floor = records::Floor();
    // Set by a guide that should have the screen to itself; it stops the ad turn below.
    bool guideShown = false;
    if (!helper->bMiniGameEnded && data) {
        // Appears on two builds, at counts 0 and 1. A guide chosen further down replaces it, since
        // there is one banner at a time.
        if (data->UPGRADE_G < 2) {
            data->UPGRADE_G = engine::SaturatingAdd(data->UPGRADE_G, 1);
            FieldGuide(false, Text("upgrade_g"), 3, 0);
            guideShown = true;
        }
        if (data->CLEAR_G) {
            if (!data->BATTLE_E_G) {
                data->BATTLE_E_G = true;
                FieldGuide(false, Text("check_dworf"), 3, 0);
                SocialManager::CreateInstance()->AchievementsClear("22");
                guideShown = true;
            } else if (GameLogicManager::CreateInstance()->bNewWorker) {
                const std::string text = Commons::FormatText(Text("new_dworf"), floor - 1);
                if (floor == 100) {
                    FieldGuide(false, text, 1, 0);
                    // The second guide comes after 1 second and takes the place of the banner just
                    // shown.
                    scheduleOnce(&Intro::Open_Game_Guide, 1.0f);
                    guideShown = true;
                } else if (floor >= 3) {
                    // This banner waits 2 seconds and does not set guideShown, so by itself it
                    // does not hold back the ad turn.
                    FieldGuide(false, text, 3, 2);
                } else {
                    FieldGuide(false, text, 2, 0);
                    guideShown = true;
                }
            }
        }
    }

    // On an odd game count, or after a guide, the ad counter does not move; the cadence counts the
    // remaining builds.
    if (guideShown || (data && data->nGameCount % 2 != 0))
        AdManager::CreateInstance()->InitFullAd();
    else
        LobbyAdCadence();

    if (helper->bMiniGameEnded) {
        // Cleared after the guides and the ad cadence, because both read it: clearing it earlier
        // would let the review request come up right after a mini game.
        helper->bMiniGameEnded = false;
        if (auto* buttons = getChildByTag<MainBtnLayer>(LOBBY_TAG_MAIN_BTN)) buttons->TouchMiniBtn(nullptr);
        if (helper->bRankGuide) {
            helper->bRankGuide = false;
            FieldGuide(false, Text("game_rank_guide"), 3, 0);
        }
    }
}

void Intro::LobbyAdCadence() {
    AdData* ad = records::Ad();
    if (!ad) return;
    // A negative count restarts at 1, which keeps the remainder below from going negative.
    ad->nAdCnt = ad->nAdCnt < 0 ? 1 : engine::SaturatingAdd(ad->nAdCnt, 1);

    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    AdManager* ads = AdManager::CreateInstance();
    const int floor = records::Floor();
    // Counts 1 to 4 give no ad, an ad, the review request or an ad, and an ad; count 5 starts the
    // round again.
    switch (ad->nAdCnt % 4) {
        case 1:
            break;
        case 2:
            ads->ShowFullAd(2, 0);
            break;
        case 3:
            if (floor >= 4 && !helper->bReviewShowing && data && !data->bReview && helper->bReviewAllowed &&
                !helper->bMiniGameEnded) {
                // With another popup up the request waits for a later turn.
                if (ReviewPopup()) helper->bReviewShowing = true;
            } else {
                ads->ShowFullAd(1, 0);
            }
            break;
        default:
            // Spares a player below floor 5 whose game count is under 2. Without a record the ad
            // is shown.
            if (floor < 5 && data && data->nGameCount < 2) break;
            ads->ShowFullAd(2, 0);
            break;
    }
}
