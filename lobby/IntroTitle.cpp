// The first entry's data notice, the title screen, the first-play crawl,
// walk-in and intro dialogue.

#include <vector>

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/TalkBalloon.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/KnightManager.h"

using namespace engine;

namespace {

// Seconds per walk frame, shared by the three walks below; a four-frame cycle takes 0.8 seconds.
constexpr float kWalkFrame = 0.2f;

using records::HelperData;

using gameshared::KnightWalkFrame;

// Frame 2 comes back after 3, so the loop swings 1-2-3-2 and does not jump from 3 to 1.
Action* KnightWalk() {
    return gameshared::FramesForever(
        {KnightWalkFrame(1), KnightWalkFrame(2), KnightWalkFrame(3), KnightWalkFrame(2)}, kWalkFrame);
}

// The helper fills the passed animation with the wizard's frames, so it has to run before Animate
// is created. records::Helper() must exist by now.
Action* WizardWalk() {
    Animation* animation = Animation::create();
    records::Helper()->WizardAniWalk(animation);
    animation->setDelayPerUnit(kWalkFrame);
    return RepeatForever::create(Animate::create(animation));
}

// The family is a file name prefix: "WWorker_1_" gives WWorker_1_1.png to WWorker_1_3.png, in the
// same 1-2-3-2 order.
Action* DwarfWalk(const std::string& family) {
    return gameshared::FramesForever({family + "1.png", family + "2.png", family + "3.png", family + "2.png"},
                                     kWalkFrame);
}

// Anchors the sprite at its bottom left, so positions in this file mean that corner and centring
// has to subtract half the width.
Sprite* Corner(const std::string& image) {
    Sprite* s = Commons::CreateSprite(image);
    s->setAnchorPoint(Vec2(0, 0));
    return s;
}

LabelTTF* CornerLabel(const std::string& text, float size) {
    LabelTTF* l = Commons::CreateTextLabel(text, Commons::GetFontName(), size);
    l->setAnchorPoint(Vec2(0, 0));
    return l;
}

// True while consent still has to be asked for: the country is on the list and bGDPR_P is not set.
// Missing helper data counts as not set, so the question is asked then too.
bool ConsentAsked() {
    GameHelperData* data = HelperData();
    return ConsentCountries::Contains(Commons::GetISOCountry()) && !(data && data->bGDPR_P);
}

}  // namespace

// Shows the notice page and schedules what follows it. The whole page hangs under the
// LOBBY_TAG_LOGO backdrop, which CreateMain removes in one call.
void Intro::CreateNotice(float /*dt*/) {
    // Clears the earlier holder of the tag before the new backdrop takes it over.
    removeChildByTag(LOBBY_TAG_LOGO, true);
    Sprite* backdrop = Corner("Logo_Bg.png");
    backdrop->setPosition(0, 0);
    backdrop->setColor(Color3B(255, 255, 255));
    addChild(backdrop, 0, LOBBY_TAG_LOGO);
    const float w = backdrop->getContentSize().width;

    Sprite* caution = Corner("Caution.png");
    LabelTTF* warning = CornerLabel(Commons::GetStringFromKey("warning", "warning"), 30);
    warning->setColor(Color3B(150, 0, 0));
    // Icon, gap and text are centred as one block. With w = 394, an icon of 40 and a text of 152,
    // pair is 200, so the icon starts at 97 and the text at 145.
    const float pair = caution->getContentSize().width + 8 + warning->getContentSize().width;
    caution->setPosition(w / 2 - pair / 2, 525);
    warning->setPosition(caution->getPositionX() + caution->getContentSize().width + 8, 525);
    backdrop->addChild(caution, 0);
    backdrop->addChild(warning, 0, 10);

    LabelTTF* guide = Commons::CreateTextLabel(Commons::GetStringFromKey("data_guide", "data_guide"),
                                               Commons::GetFontName(), 16, Size(350, 450),
                                               TextHAlignment::CENTER, TextVAlignment::CENTER);
    guide->setAnchorPoint(Vec2(0, 0));
    guide->setColor(Color3B(0, 0, 0));
    guide->setPosition(w / 2 - guide->getContentSize().width / 2, 180);
    backdrop->addChild(guide, 0, 20);

    Sprite* knight = Corner(KnightWalkFrame(1));
    Sprite* wizard = Corner(WizardWalkFrameName());
    wizard->setFlipX(true);
    const float heroes = knight->getContentSize().width + 3 + wizard->getContentSize().width;
    knight->setPosition(197 - heroes / 2, 80);
    wizard->setPosition(knight->getPositionX() + knight->getContentSize().width + 3, 80);
    backdrop->addChild(knight, 0, 20);
    backdrop->addChild(wizard, 0, 20);
    knight->runAction(KnightWalk());
    wizard->runAction(WizardWalk());

    LabelTTF* credit = CornerLabel(SOUND_CREDIT, 14);
    credit->setColor(Color3B(0, 0, 0));
    credit->setPosition(w / 2 - credit->getContentSize().width / 2, 10);
    backdrop->addChild(credit, 0, 20);

    // On the consent path CreateMain is not scheduled here, so the title depends on what
    // MakeGDPRPopup sets going.
    if (ConsentAsked()) {
        scheduleOnce(&Intro::MakeGDPRPopup, 5);
    } else {
        GameHelperData* data = HelperData();
        // From the 11th game on the notice stays 3 seconds; with 10 or fewer, or without data, it
        // stays 4.
        scheduleOnce(&Intro::CreateMain, (data && data->nGameCount > 10) ? 3.0f : 4.0f);
    }
}

// Builds the title screen. Scenery and menu go on the background, or on this layer when pBg is
// null, while the portal, title and faces go on the layer itself.
void Intro::CreateMain(float /*dt*/) {
    removeChildByTag(LOBBY_TAG_LOGO, true);
    Node* bg = pBg ? static_cast<Node*>(pBg) : this;
    const Size& bgSize = bg->getContentSize();
    auto centre = [&](Sprite* s) {
        s->setPosition(bgSize.width / 2 - s->getContentSize().width / 2,
                       bgSize.height / 2 - s->getContentSize().height / 2);
    };

    Sprite* sky = Corner("Bg_Intro_Sky.png");
    centre(sky);
    bg->addChild(sky, 0, LOBBY_BG_TAG_SKY);
    Sprite* stars = Corner("BG2_Star1.png");
    stars->setPosition(0, 390);
    bg->addChild(stars, 3);
    stars->runAction(gameshared::FramesForever({"BG2_Star1.png", "BG2_Star2.png"}, 0.5f));
    Sprite* tower = Corner("Bg_Intro.png");
    centre(tower);
    bg->addChild(tower, 0, LOBBY_BG_TAG_TOWER);
    Sprite* left = Corner("Cadle_1.png");
    left->setPosition(22.5f, 358);
    tower->addChild(left);
    left->runAction(
        gameshared::FramesForever({"Cadle_1.png", "Cadle_2.png", "Cadle_3.png", "Cadle_2.png"}, 0.3f));
    Sprite* right = Corner("Cadle_3.png");
    right->setPosition(167, 358);
    tower->addChild(right);
    // Starts at the opposite end of the cycle, so one candle shows frame 1 while the other shows
    // frame 3.
    right->runAction(
        gameshared::FramesForever({"Cadle_3.png", "Cadle_2.png", "Cadle_1.png", "Cadle_2.png"}, 0.3f));

    Sprite* portal = Corner("portal0.png");
    portal->setPosition(197 - portal->getContentSize().width / 2 - 76, 249);
    addChild(portal, 4, 40);
    portal->runAction(
        gameshared::FramesForever({"portal0.png", "portal1.png", "portal2.png", "portal3.png"}, 0.05f));
    Sprite* logo = Corner("Title.png");
    logo->setPosition(0, 0);
    logo->setOpacity(0);
    addChild(logo, 4, 45);
    // The title is on screen for 1.5 + 2.5 + 1.5 = 5.5 seconds. Afterwards the node remains, fully
    // transparent.
    logo->runAction(Sequence::create({FadeIn::create(1.5f), DelayTime::create(2.5f), FadeOut::create(1.5f)}));

    const char* faces[] = {"Boy_Front.png", "Girl_Front.png", "Dworf_Front.png", "Boss_Front.png"};
    std::vector<Sprite*> row;
    float rowWidth = 0;
    for (const char* face : faces) {
        row.push_back(Corner(face));
        rowWidth += row.back()->getContentSize().width;
    }
    // Four faces have three gaps, 48 in all. With faces 50 wide the row is 248, so x starts at 197
    // - 124 = 73 and the second face stands at 139.
    rowWidth += 16 * (row.size() - 1);
    float x = 197 - rowWidth / 2;
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i]->setPosition(x, 145);
        // The faces take tags 41 to 44, between the portal's 40 and the title's 45.
        addChild(row[i], 4, 41 + static_cast<int>(i));
        x += row[i]->getContentSize().width + 16;
    }

    MenuItemImage* start =
        Commons::CreateImageMenuItem("block_ad_Bt.png", "block_ad_Bt_t.png", this, &Intro::MakeDungeon);
    start->setAnchorPoint(Vec2(0, 0));
    start->setPosition(197 - start->getContentSize().width / 2, 80);
    LabelTTF* startText = CornerLabel(Commons::GetStringFromKey("start_play", "start_play"), 21);
    startText->setPosition(start->getContentSize().width / 2 - startText->getContentSize().width / 2,
                           start->getContentSize().height / 2 - startText->getContentSize().height / 2);
    start->addChild(startText, 0);
    pGameServiceItem =
        Commons::CreateImageMenuItem("gamegi_bt.png", "gamegi_bt_t.png", this, &Intro::GoGooglePlay);
    pGameServiceItem->setAnchorPoint(Vec2(0, 0));
    pGameServiceItem->setPosition(197 - pGameServiceItem->getContentSize().width / 2, 204);
    Menu* menu = Menu::create({start, pGameServiceItem});
    menu->setPosition(0, 0);
    bg->addChild(menu, 0, LOBBY_BG_TAG_PORTAL_MENU);

    GameHelperData* data = HelperData();
    SocialManager* social = SocialManager::CreateInstance();
    // Sign-in is offered when the data exists, no game has been counted and nobody is signed in.
    // Its result is then polled every half second.
    if (data && data->nGameCount == 0 && !social->isSignInPlus()) {
        ShowScreenForGoogle();
        social->GooglePlusLogIn();
        schedule(&Intro::CheckGoogleLoginDoingStatus, 0.5f);
    }
}

// Handles the start button. Players who have finished the intro go straight to the floor view;
// others get the crawl, which reaches the same MakeDungeonReal through IntroDone.
void Intro::MakeDungeon(RefObject* sender) {
    if (Node* button = dynamic_cast<Node*>(sender)) button->setVisible(false);
    // Ignores further calls while the intro runs; the flag is set below and cleared in IntroMove3.
    if (bIntroWalk) return;
    GameHelperData* data = HelperData();
    if (data && !data->bIdFix) records::Helper()->GetUserIdFromOS();
    // IntroMove3 sets INTRO_G at the end of the dialogue, so an intro left halfway does not count.
    // Without data the crawl plays as well.
    if (data && data->INTRO_G) {
        MakeDungeonReal();
        return;
    }
    bIntroWalk = 1;
    for (int tag = LOBBY_TAG_TITLE_FIRST; tag <= LOBBY_TAG_TITLE_LAST; ++tag) {
        while (getChildByTag(tag)) removeChildByTag(tag, true);
    }

    Node* bg = pBg ? static_cast<Node*>(pBg) : this;
    Sprite* black = Corner("BlackBg.png");
    black->setPosition(bg->getContentSize().width / 2 - black->getContentSize().width / 2,
                       bg->getContentSize().height / 2 - black->getContentSize().height / 2);
    black->setOpacity(0);
    bg->addChild(black, 0, 60);
    // The black starts to fade after 6.5 seconds, and the crawl's callback comes at 4 + 2 + 1.5 =
    // 7.5, one second into that fade.
    black->runAction(Sequence::create({FadeIn::create(1.5f), DelayTime::create(5), FadeOut::create(4)}));

    LabelTTF* crawl =
        Commons::CreateTextLabel(Commons::GetStringFromKey("guide1", "guide1"), Commons::GetFontName(), 20,
                                 Size(350, 400), TextHAlignment::CENTER, TextVAlignment::TOP);
    crawl->setAnchorPoint(Vec2(0, 0));
    const Size& box = crawl->getContentSize();
    const float cx = (black->getContentSize().width - box.width) / 2;
    // Starts with the top of the text at the backdrop's bottom edge: a box 400 high climbs from
    // -400 to 10 in 4 seconds.
    crawl->setPosition(cx, -box.height);
    black->addChild(crawl);
    // The end callback builds the floor view, which removes the backdrop and
    // with it this text: the node stays alive until the callback returns.
    crawl->runAction(
        Sequence::create({MoveTo::create(4, Vec2(cx, 10)), DelayTime::create(2), FadeOut::create(1.5f),
                          CallFuncN::create([this](Node* n) { IntroDone(n); })}));

    // The walkers are children of the crawl, so they rise with the text while crossing to the
    // right 50 above its box. Their 4 + 1.5 + 2 seconds equal the crawl's 7.5; change these times
    // together.
    auto walker = [&](Sprite* s, float x, Action* walk) {
        s->setPosition(x, box.height + 50);
        crawl->addChild(s, 0, 20);
        s->runAction(walk);
        s->runAction(
            Sequence::create({MoveBy::create(4, Vec2(324, 0)), DelayTime::create(1.5f), FadeOut::create(2)}));
    };
    Sprite* knight = Corner(KnightWalkFrame(1));
    Sprite* wizard = Corner(WizardWalkFrameName());
    const float kw = knight->getContentSize().width;
    walker(knight, -kw, KnightWalk());
    // Lines the party up to the left of the box, each behind the one before. With heroes 40 wide
    // and dwarfs 30 wide, the left edges are -40, -90, -125, -160 and -195.
    float x = -kw - wizard->getContentSize().width - 10;
    walker(wizard, x, WizardWalk());
    for (int i = 0; i < 3; ++i) {
        Sprite* dwarf = Corner("WWorker_1_1.png");
        // Dwarfs are flipped to walk right and the heroes are not; in IntroMove1, where all walk
        // left, it is the other way round.
        dwarf->setFlipX(true);
        x -= dwarf->getContentSize().width + 5;
        walker(dwarf, x, DwarfWalk("WWorker_1_"));
    }
}

void Intro::IntroDone(Node* /*node*/) {
    MakeDungeonReal();
}

// Brings the heroes and two dwarfs in from the right, then schedules IntroMove2. The heroes keep
// their tags, by which IntroStoryCheck and Field_ments find them later.
void Intro::IntroMove1() {
    const Vec2 walk(-200, 0);
    Sprite* knight = Corner(KnightWalkFrame(1));
    knight->setFlipX(true);
    knight->setPosition(394, 230);
    addChild(knight, 5, LOBBY_TAG_KNIGHT);
    knight->runAction(KnightWalk());
    // Runs alongside the endless walk frames: in 2 seconds the knight goes from x = 394 to 194.
    knight->runAction(MoveBy::create(2, walk));
    ShowSmallTalk(knight, "!", 20, 0);

    Sprite* wizard = Corner(WizardWalkFrameName());
    wizard->setFlipX(true);
    wizard->setPosition(394 + 10 + wizard->getContentSize().width, 230);
    addChild(wizard, 5, LOBBY_TAG_WIZARD);
    wizard->runAction(WizardWalk());
    wizard->runAction(MoveBy::create(2, walk));
    // The delays 0, 1 and 2 make the exclamations pass from knight to wizard to dwarfs.
    ShowSmallTalk(wizard, "!", 20, 1);

    EnergyData* energy = EnergyManager::CreateInstance()->pEnergyData;
    const std::string family = (energy && energy->bDDworf) ? "G_WWorker_1_" : "WWorker_1_";
    float x = wizard->getPositionX();
    for (int i = 0; i < 2; ++i) {
        Sprite* dwarf = Corner(family + "1.png");
        // Steps by 10 less than the dwarf's width, so neighbouring dwarfs overlap slightly.
        x += dwarf->getContentSize().width - 10;
        dwarf->setPosition(x, 230);
        addChild(dwarf, 5);
        dwarf->runAction(DwarfWalk(family));
        dwarf->runAction(MoveBy::create(2, walk));
        ShowSmallTalk(dwarf, "!", 20, 2);
    }
    // Equals the walk's 2 seconds, so the next step begins as the party stops. Keep the two in
    // line.
    scheduleOnce(&Intro::IntroMove2, 2);
}

// Runs as a repeated tick and opens at most one line each time. It does not advance nStoryStep
// itself; CloseBigTalk does, so the dialogue moves at the player's pace.
void Intro::IntroStoryCheck(float /*dt*/) {
    if (bBigTalkOpen) return;
    struct Line {
        const char* key;
        int speaker;
    };
    static const Line kLines[] = {{"talk0_1", TALK_BOY},   {"talk0_2", TALK_GIRL}, {"talk0_3", TALK_BOY},
                                  {"talk0_4", TALK_DWORF}, {"talk0_5", TALK_GIRL}, {"talk0_6", TALK_BOY}};
    // Steps 0 to 5 index kLines, so the 6 must follow its length. Once past the end, the tick is
    // unscheduled first, so that IntroMove3 is not called again by a later tick.
    if (nStoryStep < 0 || nStoryStep >= 6) {
        unschedule(&Intro::IntroStoryCheck);
        IntroMove3();
        return;
    }
    const Line& line = kLines[nStoryStep];
    ShowBigTalk(Commons::GetStringFromKey(line.key, line.key), line.speaker);
    Node* knight = getChildByTag(LOBBY_TAG_KNIGHT);
    Node* wizard = getChildByTag(LOBBY_TAG_WIZARD);
    // Both heroes arrive flipped from IntroMove1. The knight turns round at the first line, the
    // wizard at step 4, "talk0_5", and the last line flips both again.
    if (nStoryStep == 0 && knight) knight->setFlipX(false);
    if (nStoryStep == 4 && wizard) wizard->setFlipX(false);
    if (nStoryStep == 5) {
        if (knight) knight->setFlipX(true);
        if (wizard) wizard->setFlipX(true);
    }
}

// Ends the intro: shows the closing guide, lets MakeDungeon respond again and records INTRO_G so
// that it skips the crawl from now on.
void Intro::IntroMove3() {
    FieldGuide(false, Commons::GetStringFromKey("guide2", "guide2"), 3, 0);
    bIntroWalk = 0;
    if (GameHelperData* data = HelperData()) data->INTRO_G = true;
    if (pPortalLabel) pPortalLabel->runAction(FadeIn::create(3));
}
