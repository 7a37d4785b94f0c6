// The helper-figure and cameo tables: flags, fallbacks, looks, times on the
// field and banner texts.
#include <gtest/gtest.h>

#include <set>

#include "EventFixture.h"
#include "events/HelperEvents.h"
#include "events/PortalEventTable.h"
#include "events/PortalRules.h"

using events::FigureEventRow;

// Adds nothing to EventFixture but a suite name; each test still starts with its own new battle.
class FigureTablesTest : public EventFixture {};

TEST_F(FigureTablesTest, EveryFigurePathHasItsTimeOnTheField) {
    for (const auto* table : {&events::HelperEventTable(), &events::CameoEventTable()}) {
        for (const FigureEventRow& row : *table) {
            engine::RefPtr<engine::Sprite> s(engine::Sprite::create("blank.png"));
            engine::FiniteTimeAction* path = row.path(s.get());
            // Holds a reference to the action while it is measured and drops it at the end of the
            // pass. The sprite above is held in the same way because the path is built for it.
            engine::RefPtr<engine::FiniteTimeAction> keep(path);
            // The table states the duration separately from the path, so a change to one needs the
            // same change in the other, to within a millisecond.
            EXPECT_NEAR(events::PathSeconds(path), row.seconds, 1e-3) << row.name;
        }
    }
}

TEST_F(FigureTablesTest, EachEventRunsOnceThenItsFallback) {
    for (const auto* table : {&events::HelperEventTable(), &events::CameoEventTable()}) {
        for (const FigureEventRow& row : *table) {
            game->arAttack->removeAllObjects();
            // row.flag is a pointer to a bool member of Game. Binding a reference to it lets the
            // checks below see what the event writes.
            bool& used = game->*row.flag;
            // The fallback of an earlier row may already have set this flag, and then the row's
            // own figure would not appear.
            used = false;
            events::RunFigureEvent(game, row);
            EXPECT_TRUE(used) << row.name;
            const std::size_t made = game->arAttack->count();
            // MHero alone adds two objects, the hero and his trail.
            EXPECT_EQ(made, std::string(row.name) == "MHero" ? 2u : 1u) << row.name;
            auto* fig = dynamic_cast<engine::Sprite*>(game->arAttack->objectAtIndex(0));
            ASSERT_NE(fig, nullptr);
            // The image of its first frame (the random looks share their first letters).
            EXPECT_EQ(fig->getImageName().substr(0, 4), row.figure().image.substr(0, 4)) << row.name;
            // Drawn again: the fallback plays, the flag stays set.
            events::RunFigureEvent(game, row);
            EXPECT_TRUE(used);
            // Some fallbacks raise a battle flag instead of adding an attack object, so the
            // shield, bubble, watch and rain flags each count as one here.
            EXPECT_GT(game->arAttack->count() + (game->bPuppyShield ? 1u : 0u) +
                          (game->bUsedBubble ? 1u : 0u) + (game->bUsedWatch ? 1u : 0u) +
                          (game->bUsedRain ? 1u : 0u),
                      made)
                << row.name;
        }
    }
}

TEST_F(FigureTablesTest, HelperChainsFollowTheirFlags) {
    // hopping ally -> robot -> dinosaur -> slasher -> stopwatch
    for (int i = 0; i < 5; ++i) game->MLupper();
    // Each call finds the flags of the earlier ones set and passes one link further, so five calls
    // use up five events. The black hole comes after them and must still be unused.
    EXPECT_TRUE(game->bUsedLupper && game->bUsedRobot && game->bUsedDino && game->bUsedMurder &&
                game->bUsedWatch);
    EXPECT_FALSE(game->bUsedBlackHole);
    // zombie -> black angel -> balloon dog -> assassins -> bubbles
    for (int i = 0; i < 5; ++i) game->MZombie();
    EXPECT_TRUE(game->bUsedZombie && game->bUsedBlackAngel && game->bUsedCatDog && game->bUsedAssassin &&
                game->bUsedBubble);
    // hero -> god -> slasher (used) -> stopwatch (used) -> black hole
    game->MHero();
    game->MHero();
    EXPECT_TRUE(game->bUsedHero && game->bUsedGod);
    // Relies on the first loop above, which has used the slasher and the stopwatch. With both
    // spent, the third call passes through to the black hole.
    game->MHero();
    EXPECT_TRUE(game->bUsedBlackHole);
}

TEST_F(FigureTablesTest, TagsLooksAndTheHeroTrail) {
    // The tag is a property of the figure, not of its table, so 14 and 15 both occur among the
    // helpers.
    const std::pair<const char*, int> tags[] = {{"MTaekwondo", 14}, {"MCatDog", 15}, {"MBlackAngel", 14},
                                                {"MZombie", 15},    {"MMurder", 14}, {"MHero", 14},
                                                {"MDino", 14},      {"MRobot", 15},  {"MLupper", 14}};
    for (const auto& t : tags) {
        game->arAttack->removeAllObjects();
        const FigureEventRow* row = events::FindFigureEvent(t.first);
        ASSERT_NE(row, nullptr) << t.first;
        // Clears the flag so that the named figure itself is made and not its fallback, which
        // could carry another tag.
        game->*row->flag = false;
        events::RunFigureEvent(game, *row);
        // Every object is checked, so the hero's trail has to carry 14 as well.
        for (engine::RefObject* o : game->arAttack->items())
            EXPECT_EQ(dynamic_cast<engine::Node*>(o)->getTag(), t.second) << t.first;
    }
    // The hero's trail: second in the list, invisible at first.
    game->arAttack->removeAllObjects();
    // The loop above has already played MHero; without this reset the call would go on to the god.
    game->bUsedHero = false;
    game->MHero();
    ASSERT_EQ(game->arAttack->count(), 2u);
    auto* hero = dynamic_cast<engine::Sprite*>(game->arAttack->objectAtIndex(0));
    auto* tail = dynamic_cast<engine::Sprite*>(game->arAttack->objectAtIndex(1));
    // rfind with position 0 matches at the start only, so this is a prefix test that leaves the
    // rest of the image name open.
    EXPECT_EQ(hero->getImageName().rfind("L_hero", 0), 0u);
    EXPECT_EQ(tail->getImageName(), "Hero_Run_Bg1.png");
    EXPECT_EQ(tail->getOpacity(), 0);

    std::set<std::string> looks;
    // Each pass clears the list and the flag, so that every call makes a new zombie at index 0.
    // Forty passes leave ample room for all four looks, and the fixture's fixed seed keeps the
    // draws repeatable.
    for (int i = 0; i < 40; ++i) {
        game->arAttack->removeAllObjects();
        game->bUsedZombie = false;
        game->MZombie();
        looks.insert(dynamic_cast<engine::Sprite*>(game->arAttack->objectAtIndex(0))->getImageName());
    }
    EXPECT_EQ(looks, (std::set<std::string>{"jombie01_01.png", "jombie02_01.png", "jombie03_01.png",
                                            "jombie04_01.png"}));
}

TEST_F(FigureTablesTest, BalloonDogRisesEightyOverItsCrossing) {
    game->MCatDog();
    auto* dog = dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0));
    // Keeps the dog readable after the steps even if the battle has dropped it by then.
    engine::RefPtr<engine::Node> keep(dog);
    const float y0 = dog->getPositionY();
    // Stops just short of the 8 s crossing. The rise is then 80 * 7.9 / 8 = 79 and x is about 409.
    // StepSeconds first taps any guide banner away, so the walk is not delayed.
    StepSeconds(7.9f);
    EXPECT_NEAR(dog->getPositionY() - y0, 79, 2);
    EXPECT_NEAR(dog->getPositionX(), 20 + 394 * 7.9f / 8, 2);
}

TEST_F(FigureTablesTest, CameoTextsAndSpecialMembers) {
    // Only "ko" and "ko-KR" select the other text; the form with an underscore is treated like any
    // other language.
    const FigureEventRow* tib = events::FindFigureEvent("MTibbler");
    ASSERT_NE(tib, nullptr);
    EXPECT_NE(events::CameoText(*tib, "ko-KR"), "???????");
    EXPECT_NE(events::CameoText(*tib, "ko"), "???????");
    for (const char* lang : {"en", "ja", "ko_KR", ""})
        EXPECT_EQ(events::CameoText(*tib, lang), "???????") << lang;
    const FigureEventRow* chev = events::FindFigureEvent("MChevrib");
    EXPECT_NE(events::CameoText(*chev, "en"), "???????");

    // Vorpley, then Quimbey, then Mordwell's three planes, then soccer.
    game->MVorpley();
    game->MVorpley();
    EXPECT_TRUE(game->bUsedQuimbey);
    // Emptied so that the count of 3 holds only what the third call adds.
    game->arAttack->removeAllObjects();
    game->MVorpley();
    EXPECT_TRUE(game->bUsedMordwell);
    EXPECT_EQ(game->arAttack->count(), 3u);
    game->MVorpley();
    EXPECT_TRUE(game->bUsedSoccer);

    game->arAttack->removeAllObjects();
    game->MPlenwick();
    EXPECT_EQ(game->arAttack->count(), 2u);

    // Scubbly: one creature per enemy, looks 1..5 in turn, from the portal.
    game->arAttack->removeAllObjects();
    // Seven enemies against five looks make the sequence wrap: the sixth and seventh creatures use
    // looks 1 and 2 again.
    for (int i = 0; i < 7; ++i) AddEnemy(UNDEAD_SMALL1, 150 + 25.0f * i);
    game->MScubbly(engine::Vec2(100, 300), engine::Size(80, 100));
    auto images = AttackImages();
    ASSERT_EQ(images.size(), 7u);
    const char* expect[] = {"Scubbly_Right_1.png", "Scubbly_Right_2.png", "Scubbly_Right_3.png",
                            "Scubbly_Right_4.png", "Scubbly_Right_5.png", "Scubbly_Right_1.png",
                            "Scubbly_Right_2.png"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(images[static_cast<std::size_t>(i)], expect[i]);
    for (engine::RefObject* o : game->arAttack->items())
        EXPECT_EQ(dynamic_cast<engine::Node*>(o)->getTag(), kAttackHelperCreature);
    // The enemies are still there, but the event has been used, so this second call plays the
    // fallback.
    game->MScubbly(engine::Vec2(100, 300), engine::Size(80, 100));
    EXPECT_TRUE(game->bPuppyShield) << "falls back to the guard dog";
}

TEST_F(FigureTablesTest, PortalNeverDrawsACameo) {
    // The range of n takes in negative counts, the script, and random and rotation taps. The
    // values of k lie around the wrap at 25 and at the counter's upper limit. Random taps hand
    // back r unchanged, so an r of 25 also requires kPortalDrawTop to be at least 25.
    for (int n = -2; n < 200; ++n)
        for (int k : {0, 1, 24, 25, 26, 89998})
            for (int r : {1, 13, 25}) EXPECT_LE(DrawPortalEvent(n, k, r).index, kPortalDrawTop);
    // Names are compared as text. An index without a name gives a null pointer, which EXPECT_STRNE
    // treats as different from any string.
    for (const FigureEventRow& row : events::CameoEventTable())
        for (int index = 0; index <= kPortalDrawTop; ++index)
            EXPECT_STRNE(PortalEventName(index), row.name) << index;
}

// The index table: 0, 1, 2, ... without a clash or a gap; index 0 the confused
// enemy, every other one an event of exactly one row table; the draw's range
// inside the table.
TEST_F(FigureTablesTest, EveryPortalIndexStartsOneEvent) {
    const std::vector<PortalIndex>& table = PortalIndexTable();
    // Strictly greater, because kPortalDrawTop is itself an index that can be drawn.
    ASSERT_GT(table.size(), static_cast<std::size_t>(kPortalDrawTop));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].index, static_cast<int>(i)) << "a clash or a gap before index " << i;
        if (i == 0) {
            EXPECT_EQ(table[i].event, nullptr);
            continue;
        }
        ASSERT_NE(table[i].event, nullptr) << i;
        // Held as a std::string so that the == below compares characters; two plain char pointers
        // would compare addresses.
        const std::string name = table[i].event;
        int rows = 0;
        for (const events::PortalEventRow& row : events::PortalEventTable()) rows += name == row.name;
        for (const auto* figures : {&events::HelperEventTable(), &events::CameoEventTable()})
            for (const FigureEventRow& row : *figures) rows += name == row.name;
        // Zero would mean an index that names no event, and two would leave it open which row
        // should run.
        EXPECT_EQ(rows, 1) << "index " << i << " " << name;
    }
    // One past the end and -1 both give null rather than reading outside the table, so a caller
    // has to test the name before using it.
    EXPECT_EQ(PortalEventName(static_cast<int>(table.size())), nullptr);
    EXPECT_EQ(PortalEventName(-1), nullptr);
}
