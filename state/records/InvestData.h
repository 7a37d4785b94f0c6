#pragma once
// The weapon level; the weapon table is built at every load and not saved.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class InvestItem : public engine::RefObject {
  public:
    static InvestItem* create() { return engine::autoreleased(new InvestItem()); }
    static InvestItem* create(int id, double price, int effect);

    int id = 0;
    double price = 0;  // coins
    int effect = 0;
};

class InvestData final : public SavedRecord<InvestData> {
  public:
    explicit InvestData(const std::string& key = DATA_KEY_INVEST) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<InvestData> Fields();

    // The seven weapon rows, new items in id order.
    static engine::ObjectArray* InvestTable();

    ItemList arInvestList;  // of InvestItem; not saved
    // Saved member (under its own name); default and range are in Fields()
    // of the .cpp.
    int nNowInvest{};  // id of the highest weapon row owned, 1..7; raised by the skill shop's weapon row

  private:
    friend class SavedRecord<InvestData>;
    void AfterLoad();
};
