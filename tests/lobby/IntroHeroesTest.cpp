// The heroes on the floor, their walk out of the portal, the floor story or
// chatter, and the build after a battle with its guides and ad cadence.

#include "IntroFixture.h"
#include "battle/GameLogicManager.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Particles.h"
#include "services/ServiceAccess.h"
#include "state/rules/RecordAccess.h"

namespace {

// The cast gives null both for a null node and for a node that is not a sprite, so either one
// yields "" and a comparison fails instead of crashing.
std::string Image(engine::Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    return s ? s->getImageName() : "";
}

// The figures on the layer with z 5 and no tag: the two dwarfs.
std::vector<engine::Node*> Dwarfs(Intro* intro) {
    // The nodes keep the order of the layer's child list, and the placement test relies on that:
    // index 0 must be the inner dwarf and index 1 the one further right.
    std::vector<engine::Node*> out;
    for (engine::Node* c : intro->getChildren())
        if (c->getZOrder() == 5 && c->getTag() == engine::kInvalidTag) out.push_back(c);
    return out;
}

// Reads the text from the banner's first child, so a banner built with another child in front of
// its label would read as "". No banner and a banner without children give "" as well.
std::string BannerText(Intro* intro) {
    engine::Node* banner = intro->getChildByTag(LOBBY_TAG_GUIDE_BANNER);
    if (!banner || banner->getChildren().empty()) return "";
    auto* label = dynamic_cast<engine::LabelTTF*>(banner->getChildren()[0]);
    return label ? label->getString() : "";
}

}  // namespace

// Each row writes the costume and pet records first and builds the lobby afterwards, because the
// figures are chosen from the records during the build.
TEST_F(IntroTest, HeroPlacementByCostumeAndPet) {
    struct Row {
        int knight, wizard;
        bool pet, doubleDwarfs;
        const char* knightImage;
        const char* wizardImage;
        const char* dwarfImage;
    };
    // Knight numbers 0 and 9 lie outside 1 to 8 and must fall back to the F1 images, while 8 is
    // the last number with images of its own.
    const Row rows[] = {
        {0, 1, false, false, "F1_man_walk_1.png", "F1_woman_walk_1.png", "WWorker_1_1.png"},
        {9, 3, true, false, "F1_man_walk_1.png", "F3_woman_walk_1.png", "WWorker_1_1.png"},
        {2, 2, true, true, "F2_man_walk_1.png", "F2_woman_walk_1.png", "G_WWorker_1_1.png"},
        {8, 8, false, true, "F8_man_walk_1.png", "F8_woman_walk_1.png", "G_WWorker_1_1.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.knight) + "/" + std::to_string(row.wizard));
        D()->reset();
        records::Knight()->nSelectKnight = row.knight;
        records::Wizard()->nSelectMagic = row.wizard;
        records::Energy()->bHasP = row.pet;
        records::Energy()->bDDworf = row.doubleDwarfs;
        Helper()->bLobbyVisited = true;
        Data().INTRO_G = true;
        Helper()->bLobbyVisited = false;  // no walk-out: the places at once
        records::Stage()->nNowB = 7;
        Intro* intro = Run();
        intro->MakeDungeonReal();
        StepSeconds(0.05f);

        engine::Node* knight = intro->getChildByTag(LOBBY_TAG_KNIGHT);
        engine::Node* wizard = intro->getChildByTag(LOBBY_TAG_WIZARD);
        ASSERT_NE(knight, nullptr);
        ASSERT_NE(wizard, nullptr);
        // Twelve characters cover "F1_man_walk_" and leave out the frame digit, since the walk
        // animation may already have moved on from frame 1.
        EXPECT_EQ(Image(knight).substr(0, 12), std::string(row.knightImage).substr(0, 12));
        // The wizard's image is checked through the name function, which gives the first frame
        // whatever frame the node is showing at that moment.
        EXPECT_EQ(Intro::WizardWalkFrameName(), row.wizardImage);
        EXPECT_EQ(knight->getPosition(), engine::Vec2(194, 230));
        EXPECT_TRUE(knight->isFlipX());
        // The wizard's place depends on its own width: a sprite 60 wide stands at x 264. The
        // dwarfs below are measured from the same point.
        EXPECT_FLOAT_EQ(wizard->getPositionX(), wizard->getContentSize().width + 204);
        EXPECT_TRUE(wizard->isFlipX());
        EXPECT_EQ(knight->getZOrder(), 5);

        std::vector<engine::Node*> dwarfs = Dwarfs(intro);
        // The count is asserted rather than expected because the lines below index both entries.
        ASSERT_EQ(dwarfs.size(), 2u);
        EXPECT_EQ(intro->pDwarf, dwarfs[0]);
        const float w = dwarfs[0]->getContentSize().width;
        // The dwarfs follow at steps of their width less 10. With a wizard 60 wide and dwarfs 50
        // wide they stand at 304 and 344.
        EXPECT_FLOAT_EQ(dwarfs[0]->getPositionX(), wizard->getContentSize().width + 204 + w - 10);
        EXPECT_FLOAT_EQ(dwarfs[1]->getPositionX(), wizard->getContentSize().width + 204 + 2 * (w - 10));
        // Ten characters keep the frame digit out of "WWorker_1_1"; with the longer
        // "G_WWorker_1_1" they reach just past "G_WWorker", which is enough to tell the two sets
        // apart.
        EXPECT_EQ(Image(dwarfs[0]).substr(0, 10), std::string(row.dwarfImage).substr(0, 10));

        engine::Node* pet = intro->getChildByTag(LOBBY_TAG_PET);
        EXPECT_EQ(pet != nullptr, row.pet);
        if (pet) {
            EXPECT_TRUE(pet->isFlipX());
            EXPECT_NEAR(pet->getPositionX(), 305, 0.01);
            EXPECT_NEAR(pet->getPositionY(), 345, 7.01) << "bobbing by 7";
        }

        // The walk cycles through the costume's frames 1, 2, 3, 2.
        std::vector<std::string> seen;
        // The image is read before each step, so the samples fall at 0, 0.2, 0.4 and 0.6 s of the
        // loop, one for each frame of the cycle.
        for (int i = 0; i < 4; ++i) {
            seen.push_back(Image(knight));
            StepSeconds(0.2f);
        }
        // Repeats the fallback rule for the expected names: knight 8 gives "F8", while 0 and 9
        // give "F1".
        const std::string k = "F" + std::to_string(row.knight >= 1 && row.knight <= 8 ? row.knight : 1);
        EXPECT_EQ(seen, (std::vector<std::string>{k + "_man_walk_1.png", k + "_man_walk_2.png",
                                                  k + "_man_walk_3.png", k + "_man_walk_2.png"}));
    }
}

// The records change only after the lobby has been built, so the new costume has to come from
// RefreshHero.
TEST_F(IntroTest, RefreshHeroRebuildsKnightWizardAndPetOnly) {
    Intro* intro = Return(7);
    records::Knight()->nSelectKnight = 4;
    records::Energy()->bHasP = true;
    // Counted before the refresh: a smaller number afterwards would mean the dwarfs were removed
    // with the heroes, a larger one that they were added twice.
    const std::size_t dwarfs = Dwarfs(intro).size();
    intro->RefreshHero();
    StepSeconds(0.05f);
    EXPECT_EQ(Image(intro->getChildByTag(LOBBY_TAG_KNIGHT)).substr(0, 3), "F4_");
    EXPECT_NE(intro->getChildByTag(LOBBY_TAG_PET), nullptr);
    EXPECT_EQ(Dwarfs(intro).size(), dwarfs);
    EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_KNIGHT)->getPosition(), engine::Vec2(194, 230));
}

TEST_F(IntroTest, ReturnWalksThePartyOutOfThePortal) {
    records::Energy()->bHasP = true;
    Intro* intro = Return(21);
    engine::Node* knight = intro->getChildByTag(LOBBY_TAG_KNIGHT);
    engine::Node* wizard = intro->getChildByTag(LOBBY_TAG_WIZARD);
    engine::Node* pet = intro->getChildByTag(LOBBY_TAG_PET);
    const engine::Vec2 p = intro->pPortalItem->getPosition();
    // The portal's x is taken as its left edge. A portal at 100 that is 80 wide has its middle at
    // 140, and a knight 40 wide should then start near x 120.
    const float mid = p.x + intro->pPortalItem->getContentSize().width / 2;

    EXPECT_NEAR(knight->getPositionY(), p.y, 1.0) << "one frame into the walk";
    // The 30 points of slack allow for the distance already covered in the first frame of the
    // walk.
    EXPECT_LT(std::abs(knight->getPositionX() - (mid - knight->getContentSize().width / 2)), 30.0f);
    EXPECT_FALSE(knight->isFlipX());
    EXPECT_FALSE(wizard->isFlipX());
    EXPECT_FALSE(pet->isFlipX());
    // The burst is recognised by its type and z order 4, so moving it to another layer depth
    // breaks this check.
    bool burst = false;
    for (engine::Node* c : intro->getChildren())
        burst = burst || (dynamic_cast<engine::ParticleSystem*>(c) && c->getZOrder() == 4);
    EXPECT_TRUE(burst) << "flowers at the portal";

    // The two steps bracket the knight's turn: at 0.55 s he has arrived but not turned, and by 0.8
    // s he has. A slower walk or a longer delay needs both numbers adjusted.
    StepSeconds(0.55f);
    EXPECT_EQ(knight->getPosition(), engine::Vec2(194, 230));
    EXPECT_FALSE(knight->isFlipX()) << "the knight turns 0.2 s after arriving";
    EXPECT_TRUE(wizard->isFlipX()) << "the wizard at once";
    EXPECT_FLOAT_EQ(wizard->getPositionX(), wizard->getContentSize().width + 204);
    StepSeconds(0.25f);
    EXPECT_TRUE(knight->isFlipX());
    EXPECT_TRUE(pet->isFlipX());
    EXPECT_TRUE(intro->isScheduled(&Intro::Field_ments)) << "no story on floor 21: chatter";
}

TEST_F(IntroTest, FloorStoryShowOffAndChatter) {
    struct Row {
        int floor, bfTalk, nsf;
        bool popupOpen;
        bool story;
        int bfTalkAfter, nsfAfter;
        bool chatter;
    };
    // In the rows without a story or an open popup, nSF moves to the next ten above the floor: 15
    // gives 20, 37 gives 40, 40 gives 50, and a negative value on floor 5 gives 10. A story leaves
    // nSF alone, and so does an open popup when the show-off is due on floor 40.
    const Row rows[] = {
        {11, 11, 20, false, true, 21, 20, false},     {81, 81, 90, false, true, 1001, 90, false},
        {1001, 1001, 0, false, true, 1001, 0, false}, {15, 15, 0, false, false, 15, 20, true},
        {37, 41, 0, false, false, 41, 40, true},      {40, 41, 40, false, false, 41, 50, true},
        {40, 41, 40, true, false, 41, 40, true},      {5, 11, -3, false, false, 11, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("floor " + std::to_string(row.floor) + " BF_TALK " + std::to_string(row.bfTalk));
        D()->reset();
        Data().BF_TALK = row.bfTalk;
        Data().nSF = row.nsf;
        // With both marks already true, neither the change notice nor the start event opens a
        // popup during the build.
        Data().CHG = true;
        Data().STEvent = true;
        Data().INTRO_G = true;
        records::Stage()->nNowB = row.floor;
        Helper()->bLobbyVisited = true;
        Intro* intro = Run();
        // The floor view again with a popup mark as the test wants it.
        Helper()->bPopupOpen = row.popupOpen;
        // Run() has already shown the floor once, so its figures and popup are taken away before
        // SetHero() makes them a second time.
        intro->removeChildByTag(LOBBY_TAG_KNIGHT);
        intro->removeChildByTag(LOBBY_TAG_WIZARD);
        intro->removeChildByTag(LOBBY_TAG_CHOICE_POPUP);  // the launch's own show-off
        // Without this, a story check or the chatter scheduled by Run() would be mistaken for the
        // work of SetHero().
        intro->unscheduleAllSelectors();
        // The first pass may have advanced both values, for example BF_TALK from 11 to 21, after
        // which the floor 11 story would no longer be due.
        Data().BF_TALK = row.bfTalk;
        Data().nSF = row.nsf;
        intro->SetHero();

        // Any one of the three story checks counts as a running story; the table does not say
        // which floor uses which.
        bool storyRunning = false;
        for (auto check : {&Intro::Story11Check, &Intro::Story81Check, &Intro::EndingCheck})
            storyRunning = storyRunning || intro->isScheduled(check);
        EXPECT_EQ(storyRunning, row.story);
        EXPECT_EQ(intro->nStoryStep, 0);
        EXPECT_EQ(Data().BF_TALK, row.bfTalkAfter);
        EXPECT_EQ(Data().nSF, row.nsfAfter);
        EXPECT_EQ(intro->isScheduled(&Intro::Field_ments), row.chatter);
        // The mark sits in the helper and not in the lobby, so it could otherwise still be set
        // when the next row calls Run().
        Helper()->bPopupOpen = false;
    }
}

TEST_F(IntroTest, NewVersionGuideOnce) {
    records::Energy()->version = 5;
    Data().UPGRADE_G = 2;  // no after-battle guide over it
    Intro* intro = Return(9);
    EXPECT_EQ(records::Energy()->version, 6);
    EXPECT_TRUE(Helper()->bNewDungeon);
    EXPECT_EQ(BannerText(intro), "new_dungeon");

    // Cleared by hand so that a true value after the second return could come only from a second
    // showing of the guide.
    Helper()->bNewDungeon = false;
    D()->reset();
    intro = Return(9);
    EXPECT_FALSE(Helper()->bNewDungeon);
    EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_GUIDE_BANNER), nullptr);
}

TEST_F(IntroTest, AfterBattleGuidesAndAdCadence) {
    struct Row {
        const char* label;
        int floor;
        int upgradeG;
        bool clearG, battleEG, newWorker, miniEnded;
        int gameCount, adCnt;
        const char* banner;  // last banner text, "" for none
        int bannerDelay;     // seconds before it fades in
        bool fullAdInit;
        int adCntAfter;
        const char* fullAd;  // ShowFullAd argument, "" for none
        bool review;
    };
    // A return that counts raises nAdCnt by one and acts on the new value: 1 shows nothing, 2 and
    // 4 show ad "2", and 3 offers the review, or ad "1" on a low floor or after a mini-game. A
    // negative count restarts at 1. An odd game count, or a guide shown without a delay, only
    // prepares an ad and leaves the count as it was.
    const Row rows[] = {
        {"first upgrade guide", 12, 0, false, false, false, false, 2, 5, "upgrade_g", 0, true, 5, "", false},
        {"clear guide", 12, 2, true, false, false, false, 2, 5, "check_dworf", 0, true, 5, "", false},
        {"new worker on 100", 100, 2, true, true, true, false, 2, 5, "new_dworf", 0, true, 5, "", false},
        {"new worker late, no guide counted", 30, 2, true, true, true, false, 2, 1, "new_dworf", 2, false, 2,
         "2", false},
        {"new worker early", 2, 2, true, true, true, false, 2, 1, "new_dworf", 0, true, 1, "", false},
        {"odd game count", 12, 2, false, false, false, false, 3, 1, "", 0, true, 1, "", false},
        {"turn 1", 12, 2, false, false, false, false, 2, 0, "", 0, false, 1, "", false},
        {"turn 2", 12, 2, false, false, false, false, 2, 1, "", 0, false, 2, "2", false},
        {"turn 3 review", 12, 2, false, false, false, false, 2, 2, "", 0, false, 3, "", true},
        {"turn 3 low floor", 3, 2, false, false, false, false, 2, 2, "", 0, false, 3, "1", false},
        {"turn 4", 12, 2, false, false, false, false, 2, 3, "", 0, false, 4, "2", false},
        {"turn 4 early game", 4, 2, false, false, false, false, 0, 3, "", 0, false, 4, "", false},
        {"negative count", 12, 2, false, false, false, false, 2, -7, "", 0, false, 1, "", false},
        {"mini-game ended", 12, 0, true, false, false, true, 2, 2, "", 0, false, 3, "1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        D()->reset();
        // The host's log is emptied for each row, so the counts below cover this build alone.
        host().clearCalls();
        Data().UPGRADE_G = row.upgradeG;
        Data().CLEAR_G = row.clearG;
        Data().BATTLE_E_G = row.battleEG;
        Data().nGameCount = row.gameCount;
        // The review must be both unanswered and allowed, or the third turn could not offer it.
        Data().bReview = false;
        Data().CHG = Data().STEvent = true;
        GameLogicManager::CreateInstance()->bNewWorker = row.newWorker;
        Helper()->bMiniGameEnded = row.miniEnded;
        Helper()->bRankGuide = false;
        Helper()->bReviewShowing = false;
        Helper()->bReviewAllowed = true;
        records::Ad()->nAdCnt = row.adCnt;
        // Version 6 is the value the new-version guide leaves behind, so that guide does not take
        // the banner from the one under test.
        records::Energy()->version = 6;
        Intro* intro = Return(row.floor);

        const std::string banner = BannerText(intro);
        // Only the length of the expected text is compared, so anything that follows "new_dworf"
        // in the banner does not matter.
        EXPECT_EQ(banner.substr(0, std::string(row.banner).size()), row.banner) << banner;
        if (*row.banner) {
            engine::Node* b = intro->getChildByTag(LOBBY_TAG_GUIDE_BANNER);
            StepSeconds(0.2f);
            // Until its fade begins the banner node keeps full opacity. After 0.2 s a banner
            // without delay is below 255, while the one that waits 2 s still reads 255.
            EXPECT_EQ(b->getOpacity() < 255, row.bannerDelay == 0)
                << "fading in at once, or shown through a delay";
        }
        EXPECT_EQ(Count("InitFullAd"), row.fullAdInit ? 1 : 0);
        EXPECT_EQ(records::Ad()->nAdCnt, row.adCntAfter);
        auto full = host().callsTo("ShowFullAd");
        if (*row.fullAd) {
            // Asserted because the next line reads the first entry.
            ASSERT_EQ(full.size(), 1u);
            EXPECT_EQ(full[0].args.at(0), row.fullAd);
        } else {
            EXPECT_TRUE(full.empty());
        }
        EXPECT_EQ(Helper()->bReviewShowing, row.review);
        EXPECT_FALSE(Helper()->bMiniGameEnded) << "consumed by the build";
        // On floor 100 a second guide is scheduled behind the worker's banner and has replaced its
        // text within 1.1 s.
        if (std::string(row.label) == "new worker on 100") {
            EXPECT_TRUE(intro->isScheduled(&Intro::Open_Game_Guide));
            StepSeconds(1.1f);
            EXPECT_EQ(BannerText(intro), "open_game");
        }
        // The clear guide sets BATTLE_E_G itself and reports the achievement exactly once.
        if (std::string(row.label) == "clear guide") {
            EXPECT_TRUE(Data().BATTLE_E_G);
            EXPECT_EQ(Count("AchievementsClear"), 1);
        }
    }
}

TEST_F(IntroTest, NewWorkerTextIsTheHostsFormatWithThePreviousFloor) {
    host().setAnswer("getStringFromKey", "worker for floor %d");
    Data().UPGRADE_G = 2;
    Data().CLEAR_G = Data().BATTLE_E_G = true;
    Data().CHG = Data().STEvent = true;
    GameLogicManager::CreateInstance()->bNewWorker = true;
    Intro* intro = Return(100);
    // The text names the floor before the current one: a return to 100 gives 99.
    EXPECT_EQ(BannerText(intro), "worker for floor 99");
    EXPECT_TRUE(GameLogicManager::CreateInstance()->bNewWorker) << "the lobby does not clear it";

    // A host text with stray placeholders is copied, never used as a format.
    D()->reset();
    host().setAnswer("getStringFromKey", "%s%n worker %d");
    intro = Return(100);
    // Only the first placeholder takes the number, here "%s" becoming 99; "%n" and "%d" stay in
    // the text as they are.
    EXPECT_EQ(BannerText(intro), "99%n worker %d");
}

TEST_F(IntroTest, MiniGameReturnReopensThePanelAndShowsTheRankGuide) {
    Helper()->bMiniGameEnded = true;
    Helper()->bRankGuide = true;
    // UPGRADE_G 0 would bring up the first upgrade guide after a normal battle, so its unchanged
    // value shows that the mini-game return skips those guides.
    Data().UPGRADE_G = 0;
    Data().CHG = Data().STEvent = true;
    Intro* intro = Return(120);
    EXPECT_EQ(Data().UPGRADE_G, 0) << "no after-battle guides";
    EXPECT_FALSE(Helper()->bMiniGameEnded);
    EXPECT_FALSE(Helper()->bRankGuide);
    EXPECT_EQ(BannerText(intro), "game_rank_guide");
}
