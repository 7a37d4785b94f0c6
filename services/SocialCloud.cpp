// SocialManager: cloud save of the whole game state.
//
// The upload checks every stored record and sends nothing when one is not a
// JSON object. The restore checks the downloaded blob first (one JSON object
// holding all thirteen records, each an object) and only then replaces the
// records, in one transaction of the settings store; otherwise nothing
// changes and the player is told. The blob holds
// the account id, so only its length is logged.

#include "platform/core/HostBridge.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "services/CloudSaveBlob.h"
#include "services/ServiceAccess.h"
#include "services/ServiceText.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/DataInterface.h"

namespace {
using namespace engine::HostSig;
}  // namespace

void SocialManager::SaveDataForCloud() {
    ServiceAccess::SaveDataAll();
    std::string blob, why;
    bool ok = CloudSaveBlob::Build(
        [](const std::string& key) {
            DataInterface* record = ServiceAccess::RecordForKey(key);
            return record ? record->DataToString() : std::string();
        },
        &blob, &why);
    if (!ok) {
        engine::Log("CLOUD_SAVE not uploaded: %s", why.c_str());
        return;
    }
    engine::Log("CLOUD_SAVE upload : %zu bytes", blob.size());
    Commons::CallHostVoid("SaveDataForCloud", kSigVoid1, {blob});
}

void SocialManager::LoadDataForCloud() {
    bCloudLoadPending = true;
    Commons::CallHostVoid("LoadDataForCloud", kSigVoid0, {});
}

void SocialManager::CheckLoadDataForCloud() {
    if (!bCloudLoadPending) return;
    std::string answer = Commons::CallHostText("CheckLoadDataForCloud", kSigText0, {}, "0");
    engine::Log("CheckLoadDataForCloud %s", answer.c_str());
    if (answer != "1") return;
    bCloudLoadPending = false;
    LoadDataSuccess();
    Commons::HideSystemLoadingUI();
}

void SocialManager::LoadDataSuccess() {
    std::string blob = Commons::CallHostText("LoadDataSuccess", kSigText0, {}, NOTHING_DATA);
    if (blob == NOTHING_DATA) return;
    engine::Log("CLOUD_SAVE load sucess : %zu bytes", blob.size());

    std::string why;
    engine::ObjectDict* members = CloudSaveBlob::Parse(blob, &why);
    std::vector<DataInterface*> records;
    if (members) {
        for (const std::string& key : CloudSaveBlob::Keys()) {
            DataInterface* record = ServiceAccess::RecordForKey(key);
            if (!record || !record->IsLoaded()) {
                why = "record " + key + " is not set up";
                members = nullptr;
                break;
            }
            records.push_back(record);
        }
    }
    if (!members) {
        engine::Log("CLOUD_SAVE not restored: %s", why.c_str());
        ServiceAccess::ShowNotice(ServiceText::HostText("cloud_load_fail", "cloud_load_fail"));
        return;
    }

    const std::vector<std::string>& keys = CloudSaveBlob::Keys();
    // What was saved before is in the file first: a kill during the restore
    // leaves that state, not an older one.
    engine::SettingsStore::instance().settle();
    {
        // One commit for all thirteen: a kill leaves them all as before or all as after.
        engine::SettingsStore::Batch batch;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            engine::ObjectDict* member = Commons::GetDicFromDictionary(keys[i], members);
            records[i]->SetData(engine::Json::PrintDict(member), true);
            records[i]->SaveData();
        }
    }
    ServiceAccess::InitMangerAll();
    records::Helper()->bLobbyVisited = false;
    ServiceAccess::OpenFreshLobby();
}
