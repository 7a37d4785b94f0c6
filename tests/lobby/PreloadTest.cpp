// A scene's images are decoded before it shows: the lobby's while the game
// launches and while a battle ends, the battle's while the party walks into
// the portal. The lists
// are assets/data/preload-lobby.txt and preload-battle.txt; a failure names
// the images a list misses.

#include <algorithm>
#include <set>
#include <sstream>

#include "IntroFixture.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "state/rules/HeroManager.h"

namespace {

class PreloadTest : public IntroTest {
  protected:
    void SetUp() override {
        IntroTest::SetUp();
        engine::TextureCache::instance().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
    }
    static engine::TextureCache& Cache() { return engine::TextureCache::instance(); }
    // The battle layer of the running scene, or nullptr.
    static Game* RunningGame() {
        Game* game = nullptr;
        for (engine::Node* c : engine::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* g = dynamic_cast<Game*>(c)) game = g;
        return game;
    }
    // The names loaded since `before`, one a line.
    static std::string NewNames(const std::vector<std::string>& before) {
        std::set<std::string> old(before.begin(), before.end());
        std::ostringstream out;
        for (const std::string& n : Cache().names())
            if (!old.count(n)) out << n << "\n";
        return out.str();
    }
};

TEST_F(PreloadTest, TheLobbysImagesAreDecodedBeforeItsFirstFrame) {
    // The first lobby of a launch, and one entered straight at the floor view.
    for (bool first : {true, false}) {
        Cache().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
        ASSERT_TRUE(Cache().preloadList("preload-lobby.txt"));
        Cache().waitForPreloads();
        const std::size_t inline0 = Cache().decodedInline();
        const std::vector<std::string> before = Cache().names();
        if (first)
            FirstEntry();
        else
            Return(21);
        StepSeconds(4.0f);  // the title and the floor view
        EXPECT_EQ(Cache().decodedInline(), inline0)
            << (first ? "first entry" : "return") << ", not preloaded:\n"
            << NewNames(before);
        D()->reset();
    }
}

TEST_F(PreloadTest, TheBattlesImagesAreDecodedDuringThePortalWalk) {
    // A first floor, a floor with a boss of its own, a big-wave floor.
    for (int floor : {1, 23, 200}) {
        Intro* intro = Return(floor);
        ASSERT_NE(intro, nullptr);
        StepSeconds(1.0f);
        const std::size_t decoded = Cache().decodedInline();
        const std::vector<std::string> before = Cache().names();
        intro->GoRealGameStart();
        StepSeconds(1.0f);
        Cache().waitForPreloads();  // the walk lasts 2.5 s: the loaders are long done
        StepSeconds(1.6f);          // the switch
        StepSeconds(3.0f);          // the first waves
        EXPECT_EQ(Cache().decodedInline(), decoded) << "floor " << floor << ", not preloaded:\n"
                                                    << NewNames(before);
        D()->reset();
        Cache().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
    }
}

TEST_F(PreloadTest, TheLobbysImagesAreDecodedWhileABattleEnds) {
    // Every way back: a clear, a defeat, the pause panel's leave button, and
    // the host's back-to-lobby answer (an exit of no delay).
    enum Exit { kClear, kDefeat, kRetreat, kHostMain };
    Data().BATTLE_S_G = Data().CLEAR_G = Data().DIE_G = Data().bLDF = true;  // no guides
    for (Exit exit : {kClear, kDefeat, kRetreat, kHostMain}) {
        SCOPED_TRACE(exit);
        Cache().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
        Intro* intro = Return(12);
        ASSERT_NE(intro, nullptr);
        StepSeconds(1.0f);
        intro->GoRealGameStart();
        StepSeconds(6.0f);  // the walk, the switch, the first waves
        Game* game = RunningGame();
        ASSERT_NE(game, nullptr);
        switch (exit) {
            case kClear:
                game->GameClear();
                break;
            case kDefeat:
                GameLogicManager::CreateInstance()->fHP = 0;
                break;
            case kRetreat:
                game->OpenPause();
                ASSERT_NE(game->pStoryLayer, nullptr);
                game->pStoryLayer->PauseLeft(nullptr);
                break;
            case kHostMain:
                game->GoMain(nullptr);
                break;
        }
        if (exit != kHostMain) {
            StepSeconds(1.0f);
            Cache().waitForPreloads();  // the exits last 2 s or more: the loaders are long done
        }
        // The frame that builds the lobby, then its first seconds.
        std::size_t decoded = Cache().decodedInline();
        std::vector<std::string> before = Cache().names();
        for (int frame = 0; frame < 600 && !Lobby(); ++frame) {
            decoded = Cache().decodedInline();
            before = Cache().names();
            StepFrames(1);
        }
        ASSERT_NE(Lobby(), nullptr);
        StepSeconds(4.0f);
        EXPECT_EQ(Cache().decodedInline(), decoded) << "loaded since the switch (one not in the list):\n"
                                                    << NewNames(before);
        D()->reset();
    }
}

TEST_F(PreloadTest, ThePausePanelTheBackdropAndTheWavesAreDecodedBeforeTheyShow) {
    // Floors of other worlds than the first (their backdrops and families),
    // a tenth floor (its big waves); in each the pause panel opens.
    Data().BATTLE_S_G = Data().CLEAR_G = Data().DIE_G = Data().bLDF = true;  // no guides
    for (int floor : {23, 47, 30}) {
        SCOPED_TRACE(floor);
        Cache().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
        Intro* intro = Return(floor);
        ASSERT_NE(intro, nullptr);
        StepSeconds(1.0f);
        const std::size_t decoded = Cache().decodedInline() + Cache().decodedOnTake();
        const std::vector<std::string> before = Cache().names();
        intro->GoRealGameStart();
        StepSeconds(1.0f);
        Cache().waitForPreloads();  // the walk lasts 2.5 s: the loaders are long done
        StepSeconds(1.6f);          // the switch
        Game* game = RunningGame();
        ASSERT_NE(game, nullptr);
        Cache().waitForPreloads();  // what the set-up asked for
        game->MakeBigUndeadReal(0);
        game->MakePrevUndead(0);
        StepSeconds(2.0f);
        game->OpenPause();
        StepFrames(1);
        EXPECT_EQ(Cache().decodedInline() + Cache().decodedOnTake(), decoded)
            << "decoded on the frame thread:\n"
            << NewNames(before);
        D()->reset();
    }
}

TEST_F(PreloadTest, EachOfTheWizardsMagicsIsDecodedBeforeItsFirstCast) {
    // The magic chosen in the lobby is cast by the first tap on the wizard's
    // button: its pictures must not be decoded then.
    Data().BATTLE_S_G = Data().CLEAR_G = Data().DIE_G = Data().bLDF = true;  // no guides
    for (int magic = 1; magic <= 8; ++magic) {
        SCOPED_TRACE(magic);
        Cache().removeAllTextures();
        engine::SpriteFrameCache::instance().purge();
        records::Wizard()->nSelectMagic = magic;
        Intro* intro = Return(23);
        ASSERT_NE(intro, nullptr);
        StepSeconds(1.0f);
        intro->GoRealGameStart();
        StepSeconds(1.0f);
        Cache().waitForPreloads();  // the walk
        StepSeconds(1.6f);          // the switch
        Game* game = RunningGame();
        ASSERT_NE(game, nullptr);
        Cache().waitForPreloads();  // what the set-up asked for
        StepSeconds(2.0f);          // enemies to cast at
        const std::size_t decoded = Cache().decodedInline() + Cache().decodedOnTake();
        const std::vector<std::string> before = Cache().names();
        game->MakeMagic();
        StepSeconds(1.5f);
        EXPECT_EQ(Cache().decodedInline() + Cache().decodedOnTake(), decoded)
            << "decoded on the frame thread:\n"
            << NewNames(before);
        D()->reset();
    }
}

TEST_F(PreloadTest, EveryLevelBlockTheUpgradePanelShowsIsInTheLobbysList) {
    // The panel's level blocks change colour every six levels, in five
    // colours: each of them (and the empty one behind the first) is listed.
    std::set<std::string> listed;
    {
        std::istringstream in(engine::FileUtils::instance().readFile("preload-lobby.txt").value_or(""));
        for (std::string line; std::getline(in, line);) listed.insert(line);
    }
    ASSERT_FALSE(listed.empty());
    std::set<std::string> missing;
    for (int level = 0; level <= 6 * 10; ++level)
        for (const std::string& image :
             {HeroManager::GetLevelBlock(level), HeroManager::GetLevelBackBlock(level)})
            if (!listed.count(image)) missing.insert(image);
    EXPECT_TRUE(missing.empty()) << "not in preload-lobby.txt: " << *missing.begin();
}

TEST_F(PreloadTest, TheImagesHeldStayWithinTheBudgetOverLobbyAndBattleTrips) {
    Data().BATTLE_S_G = Data().CLEAR_G = Data().DIE_G = Data().bLDF = true;
    const std::size_t budget = Cache().byteBudget();
    Cache().setByteBudget(96u << 20);
    std::size_t most = 0;
    Intro* intro = Return(3);
    for (int trip = 0; trip < 4; ++trip) {
        ASSERT_NE(intro, nullptr);
        StepSeconds(1.0f);
        intro->GoRealGameStart();
        StepSeconds(6.0f);
        most = std::max(most, Cache().bytesHeld());
        Game* game = RunningGame();
        ASSERT_NE(game, nullptr);
        game->GameClear();
        for (int frame = 0; frame < 900 && !Lobby(); ++frame) StepFrames(1);
        intro = Lobby();
        StepSeconds(2.0f);
        Cache().waitForPreloads();
        most = std::max(most, Cache().bytesHeld());
    }
    EXPECT_LE(most, 96u << 20);
    Cache().setByteBudget(budget);
    D()->reset();
}

}  // namespace
