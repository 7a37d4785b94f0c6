#pragma once
// Coins, gems and keys.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class MoneyData final : public SavedRecord<MoneyData> {
  public:
    explicit MoneyData(const std::string& key = DATA_KEY_MONEY) : SavedRecord(key) {}

    double nCoin{};  // coins, shown without decimals
    int nCash{};     // gems
    int nKey{};      // keys; never below 0 after a read

  private:
    friend class SavedRecord<MoneyData>;
    static const std::vector<RecordField<MoneyData>>& Fields();
    void AfterDicToData();
};
