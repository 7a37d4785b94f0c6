// Minimal bodies until the promotion manager is complete.
#include "services/CrossPromoteManager.h"

// Keeps the promotion record owned and loaded while reporting that there is nothing to promote:
// the queries answer false, null or empty, and counting, tapping and merging change nothing. It
// defines the same members as services/CrossPromoteManager.cpp, so a program can link only one of
// the two.
CrossPromoteManager* CrossPromoteManager::pCrossPromoteManagerInstance_ = nullptr;

CrossPromoteManager* CrossPromoteManager::CreateInstance() {
    if (!pCrossPromoteManagerInstance_) pCrossPromoteManagerInstance_ = new CrossPromoteManager();
    return pCrossPromoteManagerInstance_;
}
CrossPromoteManager::~CrossPromoteManager() { delete pCrossPromoteData; }
void CrossPromoteManager::BindData(CrossPromoteData* data) {
    if (!data) data = new CrossPromoteData(DATA_KEY_CROSS_PROMOTE);
    // Binding the record already held must not delete it, or the next line would store a dangling
    // pointer. A different record replaces the old one, which is freed here.
    if (data != pCrossPromoteData) delete pCrossPromoteData;
    pCrossPromoteData = data;
    if (!pCrossPromoteData->IsLoaded()) pCrossPromoteData->LoadData();
}
void CrossPromoteManager::InitManager() { BindData(nullptr); }
bool CrossPromoteManager::IsCrossPromoteEnagle() { return false; }
CrossPromoteItem* CrossPromoteManager::GetCrossPromoteItem() { return nullptr; }
std::string CrossPromoteManager::GetCrossPromoteImgStr() { return ""; }
CrossPromoteItem* CrossPromoteManager::IncreaseShowCount() { return nullptr; }
CrossPromoteItem* CrossPromoteManager::IncreaseClickCount() { return nullptr; }
engine::Menu* CrossPromoteManager::GetCrossPromoteMenu() { return nullptr; }
void CrossPromoteManager::CrossTouchCallBack(engine::RefObject*) {}
void CrossPromoteManager::CheckCrossPromote(CrossPromoteItem*) {}
bool CrossPromoteManager::IsSafeCrossId(const std::string&) { return false; }
bool CrossPromoteManager::IsOpenableLink(const std::string&) { return false; }
