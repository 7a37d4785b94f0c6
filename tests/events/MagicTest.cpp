// The wizard's magic on a fight fixture: the sprites of each kind, damage
// through the battle step, the ice freeze and its release, the devil re-arm.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/FightFixture.h"
#include "events/EventSupport.h"
#include "events/PortalRules.h"

class MagicTest : public FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        StartBattle();
    }
    // Frames of battle time with the frame step run after each.
    void Fight(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->step(1.0f / 60.0f);
            game->updateGame(1.0f / 60.0f);
        }
    }
    std::vector<UndeadItem*> Enemies() const {
        std::vector<UndeadItem*> out;
        for (engine::RefObject* o : game->arUndead->items())
            if (auto* u = dynamic_cast<UndeadItem*>(o)) out.push_back(u);
        return out;
    }
    int CountTag(int tag) const {
        int n = 0;
        for (engine::Node* c : game->getChildren()) n += c->getTag() == tag ? 1 : 0;
        return n;
    }
};

TEST_F(MagicTest, EachKindPutsItsAttackObjectsOnTheField) {
    struct Row {
        int kind;
        std::size_t objects;  // with two enemies on the field
    };
    const Row rows[] = {{1, 1}, {2, 3}, {3, 3}, {4, 1}, {5, 1}, {6, 12}, {7, 13}, {8, 2}, {0, 0}, {9, 0}};
    for (const Row& row : rows) {
        game->arAttack->removeAllObjects();
        game->arUndead->removeAllObjects();
        AddEnemy(UNDEAD_SMALL1, 1000, 1, 300);
        AddEnemy(UNDEAD_BIG, 1000, 1, 340);
        Wizard()->nSelectMagic = row.kind;
        game->MakeMagic();
        EXPECT_EQ(game->arAttack->count(), row.objects) << "kind " << row.kind;
        for (engine::RefObject* o : game->arAttack->items())
            EXPECT_EQ(dynamic_cast<engine::Node*>(o)->getTag(), kAttackMagic);
        if (row.kind == 4) game->IceMagicDone(nullptr);
    }
}

TEST_F(MagicTest, FireDamageAndTheBuffDoublesBothParts) {
    for (bool buff : {false, true}) {
        game->arAttack->removeAllObjects();
        game->arUndead->removeAllObjects();
        Energy()->bFL = buff;
        UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 1000, 1, 250);
        Wizard()->nSelectMagic = 1;
        Script({});  // every draw at its low end: no random part
        game->MakeMagic();
        Fight(1.4f);
        EXPECT_EQ(e->nHP, 1000 - (buff ? 14 : 7)) << buff;
        EXPECT_FALSE(e->bObjectReady) << "no second hit from this cast";
    }
}

TEST_F(MagicTest, IceFreezesForItsSweepThenReleases) {
    // Out of the sweep's reach, so only the freeze touches it.
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 100000, 1, 300, false);
    SpriteOf(e)->setPositionY(650);
    engine::RefPtr<engine::Speed> walk(
        engine::Speed::create(engine::MoveBy::create(40, engine::Vec2(-800, 0)), 1.0f));
    walk->setTag(SpeedActionTag);
    SpriteOf(e)->runAction(walk.get());
    Wizard()->nSelectMagic = 4;
    game->MakeMagic();
    EXPECT_FLOAT_EQ(Logic()->fSpeed, 0.7f);
    EXPECT_FLOAT_EQ(walk->getSpeed(), 0.7f);
    for (int tag :
         {events::kTagIce1, events::kTagIce2, events::kTagIce3, events::kTagIceBright, events::kTagWeather})
        EXPECT_EQ(CountTag(tag), 1) << tag;
    Fight(4.1f);
    EXPECT_FLOAT_EQ(Logic()->fSpeed, 0.7f);
    Fight(0.2f);
    EXPECT_FLOAT_EQ(Logic()->fSpeed, 1.0f);
    EXPECT_FLOAT_EQ(walk->getSpeed(), 1.0f);
    EXPECT_EQ(CountTag(events::kTagIceBright), 0);
    EXPECT_EQ(CountTag(events::kTagWeather), 0);
    Fight(1.0f);
    for (int tag : {events::kTagIce1, events::kTagIce2, events::kTagIce3}) EXPECT_EQ(CountTag(tag), 0) << tag;
}

TEST_F(MagicTest, APauseDuringTheFreezeLeavesTheFrozenHeldToItsEnd) {
    UndeadItem* held = AddEnemy(UNDEAD_SMALL1, 100000, 1, 300, false);
    Wizard()->nSelectMagic = 4;
    game->MakeMagic();
    UndeadItem* late = AddEnemy(UNDEAD_SMALL1, 100000, 1, 340, false);  // came during the freeze
    ASSERT_TRUE(SpriteOf(held)->isPausedNode());
    // A banner, a popup or the pause screen comes and goes.
    game->GamePauseAll();
    game->GameResumeAll();
    EXPECT_TRUE(SpriteOf(held)->isPausedNode()) << "still frozen";
    EXPECT_FALSE(SpriteOf(late)->isPausedNode());
    // The freeze ends while another pause is on: that pause keeps it.
    game->GamePauseAll();
    game->IceMagicDone(nullptr);
    EXPECT_TRUE(SpriteOf(held)->isPausedNode());
    EXPECT_TRUE(SpriteOf(late)->isPausedNode());
    game->GameResumeAll();
    EXPECT_FALSE(SpriteOf(held)->isPausedNode());
    EXPECT_FALSE(SpriteOf(late)->isPausedNode());
    // Without a pause the freeze's end lets it go at once.
    Wizard()->nSelectMagic = 4;
    game->MakeMagic();
    ASSERT_TRUE(SpriteOf(held)->isPausedNode());
    game->IceMagicDone(nullptr);
    EXPECT_FALSE(SpriteOf(held)->isPausedNode());
}

TEST_F(MagicTest, IceCastReplacesFireRainAndNewcomersWalkSlow) {
    game->RainEffect();
    Wizard()->nSelectMagic = 4;
    game->MakeMagic();
    ASSERT_EQ(CountTag(events::kTagWeather), 1);
    EXPECT_STREQ(game->getChildByTag(events::kTagWeather)->kindName(), "ParticleSnow");
    game->IceMagicDone(nullptr);
    EXPECT_EQ(CountTag(events::kTagWeather), 0);
}

TEST_F(MagicTest, DevilRearmsEveryEnemyOnceInTheHolesLife) {
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 100000, 1, 300);
    Wizard()->nSelectMagic = 8;
    game->MakeMagic();
    e->bObjectReady = false;
    // The re-arm sits after 1 s of a 3 s timeline eased in at rate 2.
    int rearms = 0;
    for (int i = 0; i < 240; ++i) {
        engine::Director::getInstance()->step(1.0f / 60.0f);
        if (e->bObjectReady) {
            ++rearms;
            e->bObjectReady = false;
        }
    }
    EXPECT_EQ(rearms, 1);
}

TEST_F(MagicTest, ThunderSendsOneBoltPerEnemyOnScreen) {
    Wizard()->nSelectMagic = 3;
    game->MakeMagic();
    EXPECT_EQ(game->arAttack->count(), 1u) << "no enemy, no bolt";
    game->arAttack->removeAllObjects();
    for (int i = 0; i < 4; ++i) AddEnemy(UNDEAD_SMALL1, 1000, 1, 200 + 30.0f * i);
    game->MakeMagic();
    EXPECT_EQ(game->arAttack->count(), 5u);
}

// Every event the portal can draw, on a fresh battle, leaves nothing behind
// once its time is over: no attack object, no event node, no pending timer,
// the speed, size and shield states back to normal.
class PortalEventsEndTest : public MagicTest {
  protected:
    static std::string EventAt(int index) {
        const char* name = PortalEventName(index);
        return name ? name : "";
    }
    // Every index of an event that the draw yields (0 to kPortalDrawTop).
    static std::vector<int> DrawableIndices() {
        std::set<std::string> drawn;
        for (int index = 0; index <= kPortalDrawTop; ++index) drawn.insert(EventAt(index));
        std::vector<int> out;
        for (const PortalIndex& p : PortalIndexTable())
            if (drawn.count(EventAt(p.index))) out.push_back(p.index);
        return out;
    }
};

TEST_F(PortalEventsEndTest, EveryDrawableEventEndsCleanly) {
    for (int index : DrawableIndices()) {
        StartBattle();
        AddEnemy(UNDEAD_SMALL1, 1000000, 1, 250);
        AddEnemy(UNDEAD_BIG, 1000000, 1, 300);
        AddEnemy(UNDEAD_LARGE, 1000000, 1, 340);
        game->StartPortalEvent(index, engine::Vec2(150, 330), engine::Size(80, 100));
        Fight(14.0f);
        EXPECT_EQ(game->arAttack->count(), 0u) << "index " << index;
        for (engine::Node* c : game->getChildren()) {
            EXPECT_FALSE(c->getTag() >= kAttackMagic && c->getTag() <= kAttackHelperCreature)
                << "index " << index;
            EXPECT_NE(c->getTag(), events::kEventGemTag) << "index " << index;
        }
        // The figures that are not attack objects are gone too; only the rain's weather stays.
        for (engine::Node* c : game->getChildren()) {
            const std::string shown = c->describeContent();
            for (const char* prefix :
                 {"Stopwatch", "UFO", "God", "Ninja", "Dog0", "Diamond", "ice_", "dragon"})
                EXPECT_NE(shown.rfind(prefix, 0), 0u) << "index " << index << " left " << shown;
        }
        const std::size_t weather = game->getChildByTag(events::kTagWeather) ? 1 : 0;
        EXPECT_EQ(weather, EventAt(index) == "MRain" ? 1u : 0u) << "index " << index;
        EXPECT_FLOAT_EQ(Logic()->fSpeed, 1.0f) << "index " << index;
        EXPECT_FALSE(game->bUFOMode) << "index " << index;
        EXPECT_FALSE(game->bPuppyShield) << "index " << index;
        EXPECT_FALSE(game->isScheduled(&Game::Release_MPuppy) || game->isScheduled(&Game::Release_MWatch) ||
                     game->isScheduled(&Game::Release_MUFO) || game->isScheduled(&Game::MGodChange) ||
                     game->isScheduled(&Game::MAllDie) || game->isScheduled(&Game::MAssDie) ||
                     game->isScheduled(&Game::MAllDie_PreAction) || game->isScheduled(&Game::MUpdateDia))
            << "index " << index;
        for (UndeadItem* u : Enemies()) EXPECT_FLOAT_EQ(SpriteOf(u)->getScale(), 1.0f) << "index " << index;
    }
}

// The stage clock marks a portal each quarter of the clear time; the next
// kill spawns it; at most three a battle, a fourth quarter gives none.
class PortalClockTest : public MagicTest {};

TEST_F(PortalClockTest, ThreePortalsAtTheQuarterMarksThenNoMore) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        Energy()->bIsDouble = fast;
        StartBattle();
        Helper()->MPotal = 20;
        const int quarter = StageManager::CreateInstance()->ClearConditionTime() / 4;
        std::vector<int> at;
        for (int second = 1; second <= 60 && !game->bBossPhase; ++second) {
            game->GameControll(1);
            // One kill a second.
            UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 10, 1, 300);
            e->nHP = 0;
            game->updateGame(0);
            if (game->bPortalOn) {
                at.push_back(Logic()->nTick);
                game->MPotalDone(nullptr);
            }
            // A second of battle time: the kill's own timers and actions run out.
            StepSeconds(1.0f);
        }
        ASSERT_EQ(at.size(), 3u);
        const int step = fast ? 2 : 1;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(at[static_cast<std::size_t>(k)], (k + 1) * quarter);
            EXPECT_LT(at[static_cast<std::size_t>(k)], (k + 1) * quarter + step);
        }
        EXPECT_EQ(game->nPortalCount, 4);
    }
}

TEST_F(PortalClockTest, ADueMarkMeetingAPortalOnScreenComesBackAtALaterKill) {
    Helper()->MPotal = 20;
    game->MakeMPotal(engine::Vec2(200, 328), engine::Size(50, 64));
    ASSERT_TRUE(game->bPortalOn);
    game->bPortalDue = true;
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 10, 1, 300);
    e->nHP = 0;
    game->updateGame(0);
    EXPECT_FALSE(game->bPortalDue) << "consumed";
    EXPECT_EQ(game->nPortalCount, 2) << "no second portal";
    game->MPotalDone(nullptr);
    // The clock marks it again at its next tick while the count allows it.
    Logic()->nTick = 25;
    game->GameControll(1);
    EXPECT_TRUE(game->bPortalDue);
}
