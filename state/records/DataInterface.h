#pragma once
// Base of the thirteen saved records.
//
// A record holds its values as typed fields and mirrors them in its
// dictionary, which is what the save store keeps. The dictionary is absent
// until LoadData; SetData, DicToData and DataToDic (and so SaveData) refuse
// to work before it with the message box "Call LoadData before call <op>".
//
// Records are never destroyed through this base (the destructor is protected
// and not virtual); the concrete record classes are final.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Values.h"

class DataInterface {
  public:
    // Loads the stored record, or creates it with its defaults ("TIME_FLAG" 0)
    // and stores it at once; then fills the fields.
    virtual void LoadData() = 0;
    // Fields into the dictionary, "TIME_FLAG" = now, stored.
    virtual void SaveData() = 0;
    // Adopts the record given as JSON when its stamp is newer (whole seconds)
    // or when forced, its ranges repaired as a load repairs them
    // (RecordCheck). Text that is empty or not a JSON object is ignored.
    // Writes nothing to the store.
    virtual void SetData(const std::string& json, bool force) = 0;
    // Stores the no-data mark; memory is left as it is.
    virtual void ClearData() = 0;
    // The stored JSON text (not the state in memory).
    virtual std::string DataToString() = 0;
    virtual void DicToData() = 0;
    virtual void DataToDic() = 0;

    const std::string& GetDataKey() const { return strDataKey; }
    // The dictionary, caught up with the fields first when a save wrote the
    // fields without it.
    engine::ObjectDict* GetDataDic() const {
        if (dicBehind_) const_cast<DataInterface*>(this)->DataToDic();
        return pDataDic;
    }
    bool IsLoaded() const { return pDataDic != nullptr; }

    DataInterface(const DataInterface&) = delete;
    DataInterface& operator=(const DataInterface&) = delete;

  protected:
    explicit DataInterface(std::string key) : strDataKey(std::move(key)) {}
    ~DataInterface();

    // Shows the misuse message box and answers false when not loaded.
    bool CheckLoaded(const char* operation) const;
    // The stored dictionary, its ranges repaired (RecordCheck); a stored
    // entry that cannot be read is kept aside and the record starts from the
    // defaults, which fillDefaults puts in.
    void LoadOrCreateDic(const std::function<void(engine::ObjectDict*)>& fillDefaults);
    // Sets "TIME_FLAG" to the current time and returns it.
    double StampTimeFlag();
    void StoreDic();
    // Encodes and stores the record's JSON text.
    void StoreText(const std::string& json);
    // A text buffer the saves reuse.
    static std::string& SaveScratch();
    // The adoption rule of SetData; true when the dictionary was replaced.
    bool AdoptDic(const std::string& json, bool force);
    // The saved list member's entries this game knows, as a new array (null
    // for an absent list); the others are kept aside with their places.
    engine::ObjectArray* SetForeignAside(const char* member);
    // The kept entries into the list member as written, each at its place.
    void PutForeignBack(const char* member);
    // Some list entries are kept aside (such a record saves through its
    // dictionary, which puts them back).
    bool HasForeign() const;

    std::string strDataKey;
    engine::ObjectDict* pDataDic = nullptr;  // retained
    // A save wrote the fields without putting them in the dictionary.
    bool dicBehind_ = false;

  private:
    using Foreign = std::vector<std::pair<std::size_t, engine::RefPtr<engine::RefObject>>>;
    std::map<std::string, Foreign> foreign_;  // by list member
};

// A manager's binding of its record: a null record is made with its default
// key, a different one replaces (and deletes) the record held so far, and the
// record is loaded when it is not yet. Returns the bound record.
template <class Record>
Record* BindRecord(Record*& slot, Record* data) {
    if (!data) data = new Record();
    if (data != slot) {
        delete slot;
        slot = data;
    }
    if (!slot->IsLoaded()) slot->LoadData();
    return slot;
}
