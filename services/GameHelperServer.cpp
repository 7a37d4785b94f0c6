// The game helper's game-server calls: the server clock check, the progress
// upload, the clock gap and the account id.
//
// Every form value is percent-encoded and sent as
// application/x-www-form-urlencoded; the user id never reaches the log.

#include <cstdio>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "services/ServerControl.h"
#include "services/ServiceAccess.h"
#include "services/ServiceSettings.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/RecordAccess.h"

namespace {

constexpr char kAppName[] = "glov";

// The user id of both requests; asks the host first while no account id is known.
std::string RequestUserId(GameHelper* helper) {
    GameHelperData* data = records::HelperData();
    if (!data) return "";
    if (!data->bIdFix) helper->GetUserIdFromOS();
    return data->bIdFix ? data->strUserId : data->strTempUserId;
}

void Send(const std::string& file, const std::string& body, const char* tag) {
    ServerControl* server = ServerControl::CreateInstance();
    server->requestServer(server, ServiceSettings::ServerRoot() + file, body, tag, SERVER_FORM_HEADER,
                          [server](engine::HttpClient* client, engine::HttpResponse* response) {
                              server->onHttpRequestCompleted(client, response);
                          });
}

// Coins as a whole number.
std::string CoinText(double coins) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", coins);
    return buf;
}

}  // namespace

void GameHelper::GetCurrentServerTime() {
    std::string id = RequestUserId(this);
    std::string body = "userid=" + ServerControl::FormEncode(id) + "&app=" + kAppName +
                       "&g_date=" + std::to_string(engine::WallClock::now());
    Send(SERVER_FILE_TIME, body, SERVER_TAG_CHK_TIME);
}

void GameHelper::InsertUserData() {
    if (!bServerTimeOk) return;
    std::string id = RequestUserId(this);
    MoneyData* money = records::Money();
    StageData* stage = records::Stage();
    std::string body =
        "userid=" + ServerControl::FormEncode(id) + "&stage=" + std::to_string(stage ? stage->nNowB : 0) +
        "&level=" + std::to_string(ServiceAccess::HeroAttackLevel()) +
        "&gem=" + std::to_string(money ? money->nCash : 0) + "&coin=" + CoinText(money ? money->nCoin : 0) +
        "&u_date=" + std::to_string(engine::WallClock::now());
    Send(SERVER_FILE_INSERT, body, SERVER_TAG_INSERT_USER);
}

// The argument is the server's time in epoch seconds; "nGap" becomes the
// device's time minus it.
void GameHelper::SetTimeServerGap(double serverTime) {
    if (!pGameHelperData) return;
    pGameHelperData->nGap = static_cast<double>(
        engine::SaturatingSub(engine::WallClock::now(), engine::SaturatingInt64(serverTime)));
}

std::string GameHelper::GetUserIdFromOS() {
    GameHelperData* data = pGameHelperData;
    if (!data) return "";
    std::string answer =
        Commons::CallHostText("GetGoogleIdFromJava", "()Ljava/lang/String;", {}, NOTHING_DATA);
    if (answer != NOTHING_DATA && !answer.empty()) {
        data->strUserId = answer;
        // The host is told the id it knew so far, then the account id is fixed.
        Commons::CallHostVoid("SetUserId", "(Ljava/lang/String;)V",
                              {data->bIdFix ? data->strUserId : data->strTempUserId});
        data->bIdFix = true;
    }
    engine::Log("USERID : %s", data->bIdFix ? "(account id)" : "(none)");
    return data->strUserId;
}
