// CrossPromoteManager: the promoted title, its menu and its counts.

#include "services/CrossPromoteManager.h"

#include "platform/core/Audio.h"
#include "platform/core/Saturate.h"
#include "platform/visuals/Menu.h"
#include "services/ServiceText.h"
#include "state/Commons.h"

namespace {

// Picks one promoted item and drives the image name, the menu, the counts and the tap from it.
// None of them keeps the choice: each looks the current item up again through GetCrossPromoteItem,
// so a changed count can move the choice along the list. CheckCrossPromote feeds the list, and
// everything works on the record set by BindData. An item with show_count 9 still passes this
// check, one with 10 does not, and a single counted click also ends its turn.
bool Eligible(const CrossPromoteItem* item) {
    return item && item->enable && item->click_count == 0 && item->show_count <= 9 &&
           ServiceText::IsSafeName(item->cross_id);
}

constexpr int kMenuTag = 80;

}  // namespace

CrossPromoteManager* CrossPromoteManager::pCrossPromoteManagerInstance_ = nullptr;

CrossPromoteManager* CrossPromoteManager::CreateInstance() {
    if (!pCrossPromoteManagerInstance_) pCrossPromoteManagerInstance_ = new CrossPromoteManager();
    return pCrossPromoteManagerInstance_;
}

CrossPromoteManager::~CrossPromoteManager() {
    delete pCrossPromoteData;
}

void CrossPromoteManager::BindData(CrossPromoteData* data) {
    BindRecord(pCrossPromoteData, data);
}

bool CrossPromoteManager::IsSafeCrossId(const std::string& id) {
    return ServiceText::IsSafeName(id);
}
bool CrossPromoteManager::IsOpenableLink(const std::string& url) {
    return ServiceText::IsOpenableLink(url);
}

CrossPromoteItem* CrossPromoteManager::GetCrossPromoteItem() {
    if (!pCrossPromoteData || !pCrossPromoteData->arCrossList) return nullptr;
    for (engine::RefObject* obj : pCrossPromoteData->arCrossList->items()) {
        // An entry of another type casts to null, which Eligible rejects, so the walk passes over
        // it.
        auto* item = dynamic_cast<CrossPromoteItem*>(obj);
        if (Eligible(item)) return item;
    }
    return nullptr;
}

bool CrossPromoteManager::IsCrossPromoteEnagle() {
    return GetCrossPromoteItem() != nullptr;
}

std::string CrossPromoteManager::GetCrossPromoteImgStr() {
    CrossPromoteItem* item = GetCrossPromoteItem();
    return item ? item->cross_id + ".png" : std::string();
}

CrossPromoteItem* CrossPromoteManager::IncreaseShowCount() {
    CrossPromoteItem* item = GetCrossPromoteItem();
    if (item) item->show_count = engine::SaturatingAdd(item->show_count, 1);
    return item;
}

CrossPromoteItem* CrossPromoteManager::IncreaseClickCount() {
    CrossPromoteItem* item = GetCrossPromoteItem();
    if (item) item->click_count = engine::SaturatingAdd(item->click_count, 1);
    return item;
}

engine::Menu* CrossPromoteManager::GetCrossPromoteMenu() {
    // The name is read before the show is counted. At show_count 9 the item is still current here;
    // counting first would make it 10, and the name would come from the next eligible item or be
    // empty.
    std::string image = GetCrossPromoteImgStr();
    if (image.empty()) return nullptr;
    engine::MenuItemImage* button =
        Commons::CreateImageMenuItem(image, image, this, &CrossPromoteManager::CrossTouchCallBack);
    button->setAnchorPoint(engine::Vec2(0, 0));
    button->setPosition(0, 0);
    engine::Menu* menu = engine::Menu::create({button});
    menu->setAnchorPoint(engine::Vec2(0, 0));
    menu->setPosition(0, 0);
    menu->setTag(kMenuTag);
    // Counted only once the menu is built, so a call that returns nullptr uses up no show.
    IncreaseShowCount();
    return menu;
}

void CrossPromoteManager::CrossTouchCallBack(engine::RefObject* /*sender*/) {
    engine::AudioEngine::instance().playEffect("area_pass.mp3");
    // The rank screen that would hold the menu is never built, so there is
    // no menu to take away here.
    CrossPromoteItem* item = GetCrossPromoteItem();
    if (!item) return;
    if (IsOpenableLink(item->url)) Commons::OpenURL(item->url);
    // The click counts even when the link was not openable, so the item drops out either way.
    item->click_count = engine::SaturatingAdd(item->click_count, 1);
}

void CrossPromoteManager::CheckCrossPromote(CrossPromoteItem* given) {
    if (!given || !pCrossPromoteData) return;
    if (!pCrossPromoteData->arCrossList) pCrossPromoteData->arCrossList = engine::ObjectArray::create();
    bool matched = false;
    for (engine::RefObject* obj : pCrossPromoteData->arCrossList->items()) {
        auto* item = dynamic_cast<CrossPromoteItem*>(obj);
        if (!item) continue;
        // Items with another id are switched off and lose their counts, so they start from 0 if a
        // later call names them.
        if (item->cross_id != given->cross_id) {
            item->enable = false;
            item->show_count = 0;
            item->click_count = 0;
        } else {
            // A known item keeps its counts: at show_count 4 it has six shows left. Its enable
            // flag is copied, so a disabled given item leaves nothing enabled.
            item->url = given->url;
            item->enable = given->enable;
            matched = true;
        }
    }
    // A new id goes to the end of the list with the counts it brings.
    if (!matched) pCrossPromoteData->arCrossList->addObject(given);
}
