#pragma once
// Access point of the level record and its level table.

#include "platform/core/Ref.h"
#include "state/records/LevelData.h"

class LevelManager : public engine::RefObject {
  public:
    static LevelManager* pLevelManagerInstance_;
    // The singleton, made on first use and never destroyed.
    static LevelManager* CreateInstance();

    ~LevelManager() override;

    // Takes ownership of the record (the previous one is deleted); nullptr
    // makes a new record bound to its save key. Loads it when it is not
    // loaded.
    void BindData(LevelData* data);

    LevelData* pLevelData = nullptr;  // owned

  private:
    LevelManager() = default;
};
