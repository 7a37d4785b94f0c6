#pragma once
// Coins, gems and keys.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class MoneyData final : public SavedRecord<MoneyData> {
  public:
    explicit MoneyData(const std::string& key = DATA_KEY_MONEY) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<MoneyData> Fields();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp.
    double nCoin{};  // coins, shown without decimals; posted to the leaderboard "G"
    int nCash{};     // gems; posted to the leaderboard "C"
    int nKey{};      // keys: spent on mini-games and skill-gauge steps, dropped by bosses; never < 0

  private:
    friend class SavedRecord<MoneyData>;
    void AfterDicToData();
};
