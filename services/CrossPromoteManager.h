#pragma once
// Chooses one promoted title from the saved promotion list and builds a
// one-button menu for it; a tap opens the title's link and counts the click.
//
// An item is eligible when "enable" is set, "click_count" is 0, "show_count"
// is at most 9 and its "cross_id" is a safe image name ([A-Za-z0-9_-]+). The
// current item is the first eligible one in list order. Nothing here saves
// the record; counts reach the store with the next save of CrossPromoteData.
//
// Set-up (GameApp::InitMangerAll): BindData(new CrossPromoteData()).

#include <string>

#include "platform/core/Ref.h"
#include "state/records/CrossPromoteData.h"

namespace engine {
class Menu;
}

class CrossPromoteManager : public engine::RefObject {
  public:
    static CrossPromoteManager* pCrossPromoteManagerInstance_;
    static CrossPromoteManager* CreateInstance();

    ~CrossPromoteManager() override;

    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "CrossPromote". Loads it when it is not loaded.
    void BindData(CrossPromoteData* data);

    bool IsCrossPromoteEnagle();
    CrossPromoteItem* GetCrossPromoteItem();
    // cross_id + ".png"; "" when there is no current item.
    std::string GetCrossPromoteImgStr();
    CrossPromoteItem* IncreaseShowCount();
    CrossPromoteItem* IncreaseClickCount();
    // The promotion menu (tag 80) with one image item; nullptr when no item
    // is eligible.
    engine::Menu* GetCrossPromoteMenu();
    void CrossTouchCallBack(engine::RefObject* sender);
    // Merges one item into the list: the given item becomes the only enabled one.
    void CheckCrossPromote(CrossPromoteItem* item);

    // [A-Za-z0-9_-]+
    static bool IsSafeCrossId(const std::string& id);
    // https links and store links (market:// and the store's https pages).
    static bool IsOpenableLink(const std::string& url);

    CrossPromoteData* pCrossPromoteData = nullptr;  // owned

  private:
    CrossPromoteManager() = default;
};
