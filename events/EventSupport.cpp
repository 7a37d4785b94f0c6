/*
 * Shared access to the battle layer for the magic and the events: saved choices, enemy records and
 * their sprites, particle puffs, mini-game controls and helper figures. A helper figure is built
 * in two steps: MakeHelperSprite puts the sprite on the layer and starts its endless loops, then
 * StartHelperPath runs the path and enters the sprite in the attack list. The path is made between
 * the two because it may depend on the finished sprite, for example on its width.
 */
#include "events/EventSupport.h"

#include "battle/Game.h"
#include "battle/UndeadItem.h"
#include "platform/core/Audio.h"
#include "platform/core/Values.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

using namespace engine;

namespace events {

int SelectedMagic() {
    WizardData* d = WizardManager::CreateInstance()->pWizardData;
    return d ? d->nSelectMagic : 1;
}

bool FastMode() {
    return records::Energy()->bIsDouble;
}

void PlayEffect(const std::string& file, bool volumeOne) {
    if (volumeOne)
        gameshared::PlayEffectFull(file);
    else
        gameshared::PlayEffect(file);
}

Sprite* EnemySprite(Game* game, UndeadItem* undead) {
    if (!undead) return nullptr;
    // The cast gives null both when no child has the tag and when the child is not a Sprite, so
    // callers need just one check.
    return dynamic_cast<Sprite*>(game->getChildByTag(undead->nID + kTagUndeadBase));
}

std::vector<UndeadItem*> Enemies(Game* game) {
    // The copy holds plain pointers and keeps no record alive, so it is meant for a walk at once
    // and not for storing.
    std::vector<UndeadItem*> out;
    if (!game->arUndead) return out;
    for (RefObject* o : game->arUndead->items())
        if (auto* u = dynamic_cast<UndeadItem*>(o)) out.push_back(u);
    return out;
}

Vec2 CentreOf(Node* node) {
    const Rect r = node->boundingBox();
    return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

ParticleSystem* Puff(Node* parent, const Vec2& centre, float life, int z, const std::string& file,
                     float scale) {
    ParticleSystem* p = ParticleSystem::create(file);
    if (!p) return nullptr;
    p->setAnchorPoint(Vec2(0, 0));
    p->setScale(scale);
    if (life > 0) {
        p->setLife(life);
        p->setDuration(life);
    }
    p->setAutoRemoveOnFinish(true);
    const Size s = p->getContentSize();
    // The content size is unscaled and the anchor is the lower left corner, hence half the scaled
    // size is taken off. For a centre at x 100, width 40 and scale 1.5 this gives 70.
    p->setPosition(Vec2(centre.x - s.width * scale / 2, centre.y - s.height * scale / 2));
    parent->addChild(p, z);
    return p;
}

void AddMiniGameControls(Game* game, const std::vector<MenuItem*>& buttons) {
    Menu* menu = Menu::createWithArray(buttons);
    menu->setPosition(Vec2(0, 0));
    game->addChild(menu, 8);
    Sprite* bar = Commons::CreateSprite("Bg_Bottom.png");
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(0, 0));
    game->addChild(bar, 3);
}

void ShowEventGuide(Game* game, const std::string& text) {
    game->FieldGuide(true, false, text, 1);
}

Sprite* MakeHelperSprite(Game* game, const HelperFigure& fig) {
    Sprite* s = Commons::CreateSprite(fig.image);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(fig.start);
    if (fig.transparent) s->setOpacity(0);
    if (fig.flipped) s->setFlipX(true);
    game->addChild(s, fig.z, fig.tag);
    // The puff is a child of the layer, not of the figure, so it stays where the figure appeared
    // while the figure moves on.
    if (fig.puff) Puff(game, CentreOf(s), 0.8f, 7);
    if (!fig.frames.empty()) {
        Action* frames = FramesForever(fig.frames, fig.frameDelay);
        if (fig.frameTag >= 0) frames->setTag(fig.frameTag);
        s->runAction(frames);
    }
    // The bob adds up with the path started later, as both add steps. With bobUpTwice the figure
    // climbs all the way: 5 in 0.2 s means 25 a second.
    if (fig.bob > 0)
        s->runAction(fig.bobUpTwice ? BobUpTwice(fig.bob, fig.bobTime) : Bob(fig.bob, fig.bobTime));
    return s;
}

void StartHelperPath(Game* game, Sprite* figure, FiniteTimeAction* path) {
    // Frames and bob never end by themselves, so the call after the path is what finishes the
    // figure; the path therefore has to be finite. The callback holds a plain game pointer, which
    // must still be valid when it runs.
    figure->runAction(
        Sequence::create({path, CallFuncN::create([game](Node* n) { game->ObjctMoveFinished(n); })}));
    game->arAttack->addObject(figure);
}

float PathSeconds(FiniteTimeAction* path) {
    return path ? path->getDuration() : 0.0f;
}

}  // namespace events
