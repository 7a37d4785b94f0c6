// Game: the stage progress board, the progress path and the boss icon.

#include "battle/BattleAccess.h"
#include "battle/BattleActions.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"

void Game::MakeBShow() {
    engine::Sprite* board = Commons::CreateSprite("Board.png");
    board->setAnchorPoint(engine::Vec2(0, 0));
    board->setPosition(3, 608);
    addChild(board, 4);
    engine::LabelTTF* label = Commons::CreateTextLabel("B" + Commons::IntToString(records::Floor()) + "F",
                                                       Commons::GetFontName(), 16);
    label->setAnchorPoint(engine::Vec2(0, 0));
    // Centres the label on the board by halving both widths, then shifts it 2 to the left.
    label->setPosition(board->getContentSize().width / 2 - label->getContentSize().width / 2 - 2, 5);
    board->addChild(label, 0);
}

void Game::ShowBossGuide() {
    const int e = battle::LastDigit(records::Floor());
    // A digit of 10 gives the black girl at half size, 9 the large undead at 0.2, and any other
    // value a big undead at 0.3. The kind and the scale below must be changed together.
    const int kind = e == 10 ? UNDEAD_BLACK_GIRL : (e == 9 ? UNDEAD_LARGE : UNDEAD_BIG);
    const float scale = e == 10 ? 0.5f : (e == 9 ? 0.2f : 0.3f);
    // A record only for its sprite name; it joins no list.
    const std::string name = GameLogicManager::CreateInstance()->GetUndead(kind, true)->strName;

    engine::Sprite* icon = Commons::CreateSprite(name + "_01.png");
    icon->setAnchorPoint(engine::Vec2(0, 0));
    icon->setScale(scale);
    icon->setPosition(355, 608);
    // The near-black tint turns the walking boss into a silhouette.
    icon->setColor(engine::Color3B(10, 10, 10));
    addChild(icon, 3, kTagBossIcon);
    icon->runAction(battle::LoopFrames(battle::WalkFrameNames(name), 0.2f));

    engine::LabelTTF* label =
        Commons::CreateTextLabel("BOSS", Commons::GetFontName(Commons::FontKey::Second), 25);
    label->setAnchorPoint(engine::Vec2(0, 0));
    // The label is a child of the icon, so it is placed in the icon's unscaled size and shrinks
    // with it: font 25 shows as 12.5 at scale 0.5. The negative height puts it directly below the
    // icon.
    label->setPosition(icon->getContentSize().width / 2 - label->getContentSize().width / 2,
                       -label->getContentSize().height);
    icon->addChild(label, 4);
}

void Game::MakeClearGuide() {
    engine::Sprite* path = Commons::CreateSprite("Path.png");
    path->setAnchorPoint(engine::Vec2(0, 0));
    path->setPosition(85, 610);
    addChild(path, 5, kTagProgressPath);
    engine::Sprite* spot = Commons::CreateSprite("Path_spot.png");
    spot->setAnchorPoint(engine::Vec2(0, 0));
    // The spot starts slightly left of the path's edge and centred on its height. Being a child,
    // its position is relative to the path.
    spot->setPosition(-7, path->getContentSize().height / 2 - spot->getContentSize().height / 2);
    path->addChild(spot, 5, kTagProgressSpot);
}
