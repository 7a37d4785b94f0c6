// The scrolling backdrop and the stage progress board.

#include "battle/BattleFixture.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"

namespace battletest {
namespace {

// Opens battles on chosen floors and checks the backdrop's layers, their scrolling and the
// progress board above the fight. The helpers turn the tile array and the static pictures into
// "image@z" strings, so a whole backdrop is compared as one list. The motion tests step the clock
// and compare positions with formulas built from the tile width or the floor's clear time.
// Energy()->bIsDouble and Logic()->fSpeed are shared between battles, so the tests that change
// them put them back at the end.
class BackdropTest : public BattleFixture {
  protected:
    struct Tile {
        std::string image;
        int z;
    };
    // Keeps the order of arBgTiles, which the other tests rely on when they pick tiles by index.
    static std::vector<Tile> Tiles(Game* game) {
        std::vector<Tile> out;
        for (std::size_t i = 0; i < game->arBgTiles->count(); ++i) {
            auto* s = game->arBgTiles->at<engine::Sprite>(i);
            out.push_back({s->getImageName(), s->getZOrder()});
        }
        return out;
    }
    // Joins image and draw order, as in "BG1_ground.png@2", so a wrong order fails the same
    // comparison as a wrong picture.
    static std::vector<std::string> ScrollingImages(Game* game) {
        std::vector<std::string> out;
        for (const Tile& t : Tiles(game)) out.push_back(t.image + "@" + std::to_string(t.z));
        return out;
    }
    // Children of the layer at y 270 that are not tiles: the static pictures.
    static std::vector<std::string> StaticImages(Game* game) {
        std::vector<std::string> out;
        for (engine::Node* child : game->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(child);
            // The cast gives null for children that are not sprites, and containsObject leaves out
            // the tiles.
            if (!s || s->getPositionY() != 270 || game->arBgTiles->containsObject(s)) continue;
            out.push_back(s->getImageName() + "@" + std::to_string(s->getZOrder()));
        }
        return out;
    }
    // Lists each name twice in a row, because a layer scrolls as two copies side by side. Two
    // names a and b become a, a, b, b, so a layer's copies sit at neighbouring indices.
    static std::vector<std::string> Pairs(std::initializer_list<const char*> items) {
        std::vector<std::string> out;
        for (const char* i : items) {
            out.push_back(i);
            out.push_back(i);
        }
        return out;
    }
};

// Ten floors share a world and eleven worlds repeat. Floor 33 gives (33 - 1) / 10 = 3, the fourth
// world, BG4. Floor 110 gives 10, the eleventh, and floor 111 gives 11, which wraps to the first.
TEST_F(BackdropTest, TilesAndZOrdersPerWorld) {
    struct Case {
        int floor;
        std::vector<std::string> tiles;
        std::vector<std::string> statics;
    } cases[] = {
        {1, Pairs({"BG1_wall.png@0", "BG1_Light.png@1", "BG1_ground.png@2"}), {}},
        {11,
         Pairs({"BG2_Sky.png@0", "BG2_Plant3.png@1", "BG2_Plant4.png@1", "BG2_Plant2.png@1",
                "BG2_Plant1.png@1", "BG2_ground.png@2"}),
         {}},
        {41,
         Pairs({"BG5_Sky.png@0", "BG5_rocks.png@1", "BG5_plant.png@1", "BG5_ground.png@2", "BG5_Wave.png@7"}),
         {}},
        {33,
         Pairs({"BG4_Sky.png@0", "BG4_smalltree.png@1", "BG4_tumb.png@1", "BG4_Tree.png@1",
                "BG4_ground.png@2"}),
         {"BG4_Moon.png@0"}},
        {75, Pairs({"BG8_Mountain.png@1", "BG8_ground.png@2"}), {"BG8_Sky.png@0"}},
        {110, Pairs({"BG11_Sky.png@0", "BG11_Tree_2.png@1", "BG11_ground.png@2"}), {"BG11_mountain_2.png@1"}},
        {111, Pairs({"BG1_wall.png@0", "BG1_Light.png@1", "BG1_ground.png@2"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        Game* game = OpenBattle(c.floor);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(ScrollingImages(game), c.tiles);
        EXPECT_EQ(StaticImages(game), c.statics);
        EXPECT_EQ(game->pBgBase->getImageName(), "Bg_common.png");
        // The base sits between the ground at 2 and the waves at 7.
        EXPECT_EQ(game->pBgBase->getZOrder(), 3);
        EXPECT_EQ(game->pFlash->getZOrder(), 10);
        // The flash starts fully transparent, so it hides nothing until something raises its
        // opacity.
        EXPECT_EQ(game->pFlash->getOpacity(), 0);
    }
    // World 2's sky tiles carry the twinkling stars.
    Game* game = OpenBattle(11);
    auto* sky = game->arBgTiles->at<engine::Sprite>(0);
    ASSERT_EQ(sky->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(sky->getChildren()[0])->getImageName(), "BG2_Star1.png");
}

TEST_F(BackdropTest, StandsStillUntilStartedThenWrapsEveryPeriod) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        // Set before the battle opens. Double speed halves the scroll period from 2.5 s to 1.25 s.
        Energy()->bIsDouble = fast;
        Game* game = OpenBattle(1);
        ASSERT_NE(game, nullptr);
        game->bRetreat = true;
        // Floor 1 has three layers of two tiles, so the ground pair is at indices 4 and 5.
        auto* ground1 = game->arBgTiles->at<engine::Sprite>(4);
        auto* ground2 = game->arBgTiles->at<engine::Sprite>(5);
        const float w = ground1->getContentSize().width;
        // Built stopped: nothing moves until the heroes' entrance starts it.
        StepSeconds(1.0);
        EXPECT_FLOAT_EQ(ground1->getPositionX(), 0);
        EXPECT_FLOAT_EQ(ground2->getPositionX(), w);

        game->StartBg(nullptr);
        const double t = fast ? 1.25 : 2.5;
        // The movement of one frame, w / 150 at normal speed or w / 75 when fast, plus half a
        // pixel. It allows for the scroll starting a frame early or late.
        const double frame = w / (t * 60) + 0.5;  // one frame of movement
        StepSeconds(t * 0.3);
        const float a1 = ground1->getPositionX(), a2 = ground2->getPositionX();
        EXPECT_NEAR(a1, -w * 0.3, frame);
        EXPECT_NEAR(a2 - a1, w, 0.5);
        // One period on, the tiles have swapped places (tile 1 jumped to the
        // right edge); one more, both are back.
        StepSeconds(t);
        // At 0.3 of a period the tiles stand at -0.3w and 0.7w. One period later tile 1 has left
        // on the left, jumped to w and moved on to 0.7w, where tile 2 was, so the difference
        // changes sign.
        EXPECT_NEAR(ground1->getPositionX(), a2, 0.5);
        EXPECT_NEAR(ground1->getPositionX() - ground2->getPositionX(), w, 0.5);
        StepSeconds(t);
        EXPECT_NEAR(ground1->getPositionX(), a1, 0.5);
        EXPECT_NEAR(ground2->getPositionX(), a2, 0.5);

        game->StopBg(nullptr);
        const float held = ground1->getPositionX();
        StepSeconds(1.0);
        EXPECT_FLOAT_EQ(ground1->getPositionX(), held);
        // Starting again always uses speed 1, whatever the enemy factor.
        Logic()->fSpeed = 0.1f;
        game->StartBg(nullptr);
        for (std::size_t i = 0; i < game->arBgTiles->count(); ++i) {
            // The scroll is wrapped in a Speed action under this tag, which makes its rate
            // readable here.
            auto* wrap = dynamic_cast<engine::Speed*>(
                game->arBgTiles->at<engine::Node>(i)->getActionByTag(SpeedActionTag));
            ASSERT_NE(wrap, nullptr);
            EXPECT_FLOAT_EQ(wrap->getSpeed(), 1.0f);
        }
        // Put back before the next pass, which opens another battle on the same Logic().
        Logic()->fSpeed = 1.0f;
    }
    Energy()->bIsDouble = false;
}

// Floor 10 shows the girl, floor 19 a large enemy and the others a big one. Floor 1234 shares the
// "3" of floor 21: (1234 - 1) / 10 = 123, and 123 modulo 11 is 2, the third world.
TEST_F(BackdropTest, BoardIconAndPathAtSetUp) {
    struct Case {
        int floor;
        const char* board;
        const char* icon;
        float scale;
    } cases[] = {{10, "B10F", "BlackGirl_01.png", 0.5f},
                 {19, "B19F", "Large_Undead2_1_01.png", 0.2f},
                 {21, "B21F", "Big_Undead3_1_1_01.png", 0.3f},
                 {1234, "B1234F", "Big_Undead3_2_1_01.png", 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        Game* game = OpenBattle(c.floor);
        ASSERT_NE(game, nullptr);
        auto* icon = game->getChildByTag<engine::Sprite>(kTagBossIcon);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getImageName(), c.icon);
        EXPECT_FLOAT_EQ(icon->getScale(), c.scale);
        EXPECT_EQ(icon->getPosition(), engine::Vec2(355, 608));
        // Almost black, so the boss shows as a silhouette. It turns white when the clock reaches
        // the end.
        EXPECT_EQ(icon->getColor(), engine::Color3B(10, 10, 10));
        EXPECT_EQ(icon->getZOrder(), 3);

        engine::LabelTTF* board = nullptr;
        for (engine::Node* child : game->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(child);
            // The board is found by its picture and its single child, so adding a second child to
            // it would make this search miss it.
            if (s && s->getImageName() == "Board.png" && s->getChildrenCount() == 1)
                board = dynamic_cast<engine::LabelTTF*>(s->getChildren()[0]);
        }
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getString(), c.board);

        engine::Node* path = game->getChildByTag(kTagProgressPath);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->getPosition(), engine::Vec2(85, 610));
        ASSERT_NE(path->getChildByTag(kTagProgressSpot), nullptr);
        // The same start that the creep formula gives for no progress: 122 * 0 - 7.
        EXPECT_FLOAT_EQ(path->getChildByTag(kTagProgressSpot)->getPositionX(), -7);
    }
}

TEST_F(BackdropTest, SpotAndIconCreepWithTheClockAndMeetAtTheEnd) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        Energy()->bIsDouble = fast;
        Game* game = OpenBattle(1);  // clear time 41
        ASSERT_NE(game, nullptr);
        game->bRetreat = true;
        // The spot is a child of the path, so its x is relative to the path and can't be compared
        // directly with the icon's.
        engine::Node* spot = game->getChildByTag(kTagProgressPath)->getChildByTag(kTagProgressSpot);
        engine::Node* icon = game->getChildByTag(kTagBossIcon);
        const float y = spot->getPositionY();
        StepSeconds(2.0);  // first tick at 1 s, its move done at 2 s
        // Progress is the tick over the clear time, and a fast clock adds 2 per second. At normal
        // speed the spot reaches 122 / 41 - 7, about -4.02, and the icon 358 - 165 / 41, about
        // 353.98.
        const float p = (fast ? 2.0f : 1.0f) / 41.0f;
        EXPECT_NEAR(spot->getPositionX(), 122 * p - 7, 0.01);
        EXPECT_NEAR(icon->getPositionX(), 358 - 165 * p, 0.01);
        EXPECT_FLOAT_EQ(spot->getPositionY(), y);
        EXPECT_FLOAT_EQ(icon->getPositionY(), 608);
        StepSeconds(fast ? 22.0 : 41.0);
        // Progress must stop at 1, giving 122 - 7 = 115 and 358 - 165 = 193. A fast clock steps
        // from 40 to 42, and an uncapped 42 / 41 would carry the spot to about 117.98.
        EXPECT_NEAR(spot->getPositionX(), 115, 0.01);
        EXPECT_NEAR(icon->getPositionX(), 193, 0.01);
        EXPECT_EQ(icon->getColor(), engine::Color3B(255, 255, 255));
        // Further time must not push the icon past its meeting point.
        StepSeconds(3.0);
        EXPECT_NEAR(icon->getPositionX(), 193, 0.01);
    }
    Energy()->bIsDouble = false;
}

}  // namespace
}  // namespace battletest
