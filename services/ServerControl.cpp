// ServerControl: the game-server sender and the reply dispatcher.

#include "services/ServerControl.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "services/ServiceAccess.h"
#include "services/ServiceSettings.h"
#include "services/ServiceText.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/AdData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/SocialData.h"
#include "state/records/StageData.h"
#include "state/rules/RecordAccess.h"

// Sends form posts to the game server and turns the replies into changes of the game's records.
// requestServer attaches a tag to each request, and onHttpRequestCompleted uses that tag to pick
// the handler for the body. A clock reply does the most: it sets the clock gap, marks the server
// time as good, refreshes energy and the daily gift flag, and then pays a gift if one came along.
// The settings and IndieGo replies each touch one flag at most.
ServerControl* ServerControl::pServerControlInstance_ = nullptr;

ServerControl* ServerControl::CreateInstance() {
    if (!pServerControlInstance_) pServerControlInstance_ = new ServerControl();
    return pServerControlInstance_;
}

ServerControl::~ServerControl() = default;

// Splits at the first and last underscore: the kind stands before the first, the amount after the
// last. For "Gem_10_20" these are at 3 and 6, so the kind is "Gem", the amount is "20" and the
// loop checks "10". For "Gem_25" both are at 3 and the loop does not run. The result is filled in
// only at the end, so every early return gives NONE with amount 0.
ServerGift ServerGift::Parse(const std::string& text, long long gemCap, long long coinCap) {
    ServerGift gift;
    std::size_t sep = text.find('_');
    if (sep == std::string::npos) return gift;
    std::string kind = text.substr(0, sep);
    // Every later token is a whole number; the last one is the amount.
    std::size_t last = text.rfind('_');
    std::string amount = text.substr(last + 1);
    for (std::size_t at = sep + 1; at < last;) {
        // While at is below last there is still an underscore ahead, so end is always found and at
        // + 1 cannot wrap.
        std::size_t end = text.find('_', at);
        std::string token = text.substr(at, end - at);
        if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) return gift;
        at = end + 1;
    }
    Kind k = NONE;
    long long cap = 0;
    if (kind == "Gem") {
        k = GEM;
        cap = gemCap;
    } else if (kind == "Coin") {
        k = COIN;
        cap = coinCap;
    } else {
        return gift;
    }
    long long n = 0;
    // The kind has to be known first because gems and coins have different caps.
    if (!ServiceSettings::ParseWholeAmount(amount, cap, &n)) return gift;
    gift.kind = k;
    gift.amount = n;
    return gift;
}

std::string ServerControl::FormEncode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Bytes are taken as unsigned: a negative char from UTF-8 text would give a negative index
    // into kHex. A space (0x20) becomes "%20", and a character of several bytes gets one escape
    // per byte.
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void ServerControl::requestServer(engine::RefObject* target, const std::string& url, const std::string& body,
                                  const std::string& tag, const std::string& header,
                                  engine::HttpRequest::Callback handler) {
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::POST);
    request->setUrl(url);
    // The length is passed along, so a zero byte in the body does not cut it short.
    request->setRequestData(body.data(), body.size());
    request->setTag(tag);
    if (header != "-") request->setHeaders({header});
    request->setResponseCallback(target, std::move(handler));
    engine::HttpClient::getInstance()->send(request);
    // Gives up the reference that came with new; after send the request lives on the references
    // held elsewhere.
    request->release();
}

void ServerControl::onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response) {
    (void)client;
    if (!response) return;
    engine::HttpRequest* request = response->getHttpRequest();
    // Without a request the tag stays empty, which matches no branch below, so the reply is only
    // logged. The same happens to an INSERT_USER reply.
    std::string tag = request ? request->getTag() : std::string();
    if (!tag.empty()) engine::Log("%s completed", tag.c_str());
    engine::Log("statusString: HTTP Status Code: %ld, tag = %s", response->getResponseCode(), tag.c_str());
    if (!response->isSucceed()) {
        engine::Log("response failed");
        engine::Log("error buffer: %s", response->getErrorBuffer().c_str());
        return;
    }
    std::string body = response->getResponseDataString();
    if (tag == SERVER_TAG_SETTING) {
        HandleSettingReply(body, false);
    } else if (tag == SERVER_TAG_SETTING_AD) {
        HandleSettingReply(body, true);
    } else if (tag == SERVER_TAG_GET_USER_INFO) {
        // nothing
    } else if (tag == SERVER_TAG_CHK_TIME) {
        HandleClockReply(body);
    } else if (tag == SERVER_TAG_INDIE_GO) {
        HandleIndieGoReply(body);
    }
}

void ServerControl::HandleClockReply(const std::string& body) {
    std::string why;
    engine::ObjectDict* reply = engine::Json::ParseDict(body, &why);
    auto* time = reply ? reply->get<engine::NumberObject>("currentTime") : nullptr;
    // Seconds since the epoch fit a long on every platform we build for;
    // anything out of that range is as bad as a missing value.
    double seconds = time ? time->getDoubleValue() : 0;
    // The range is checked before the cast because converting a NaN, an infinity or a too large
    // double to an integer is undefined. Returning here leaves the gap, the flags and the gift
    // untouched.
    if (!time || !std::isfinite(seconds) || std::fabs(seconds) > 1e15) {
        engine::Log("response failed");
        engine::Log("%s", reply ? "no currentTime in the reply" : "reply is not a JSON object");
        return;
    }
    long serverTime = static_cast<long>(seconds);
    long clientTime = static_cast<long>(engine::WallClock::now());
    engine::Log("server time:%ld  client time : %ld", serverTime, clientTime);

    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    if (data) {
        if (!data->nGapFirst) {
            helper->SetTimeServerGap(static_cast<double>(serverTime));
            data->nGapFirst = true;
        } else {
            // A stored gap is saved data: read it saturated.
            std::int64_t oldGap = engine::SaturatingInt64(data->nGap);
            // SetTimeServerGap overwrites nGap, so the old value has to be read before this call.
            // With a device time of 1000 and a server time of 940 the new gap is 60; an old gap of
            // 75 gives moved = -15, logged as 15.
            helper->SetTimeServerGap(static_cast<double>(serverTime));
            std::int64_t newGap = engine::SaturatingInt64(data->nGap);
            std::int64_t moved = engine::SaturatingSub(newGap, oldGap);
            engine::Log(
                "server-client gap : %lld",
                static_cast<long long>(moved < 0 ? engine::SaturatingSub(std::int64_t{0}, moved) : moved));
        }
    }
    // GameHelper::InsertUserData sends nothing until this flag is set, so progress goes up only
    // after a good clock reply.
    helper->bServerTimeOk = true;
    ServiceAccess::AdjustEnergy();
    ServiceAccess::SetDailyGiftFlag();

    auto* gift = reply->get<engine::StringObject>("gift");
    ApplyGift(gift ? gift->getString() : std::string());
    engine::Log("YES SERVER");
}

void ServerControl::ApplyGift(const std::string& giftText) {
    if (giftText == "NO") return;
    ServerGift gift =
        ServerGift::Parse(giftText, ServiceSettings::GiftCapGems(), ServiceSettings::GiftCapCoins());
    MoneyData* money = records::Money();
    if (gift.kind == ServerGift::NONE || !money) {
        // A reply without a gift arrives here as an empty text and stays out of the log.
        if (!giftText.empty()) engine::Log("gift ignored");
        return;
    }
    if (gift.kind == ServerGift::GEM) {
        // Added in 64 bits and then clamped to int: 2147483600 gems plus 100 end at 2147483647
        // instead of wrapping to a negative count.
        const std::int64_t cash =
            engine::SaturatingAdd(std::int64_t{money->nCash}, std::int64_t{gift.amount});
        money->nCash = engine::SaturatingToInt(static_cast<long long>(cash));
        // Saved before the counter and the message box, so the gems are stored by the time the
        // player is told.
        money->SaveData();
        GameHelperData* data = records::HelperData();
        if (data && data->STEvent) data->IAPE = true;
        ServiceAccess::RefreshGemCounter();
        std::string format = ServiceText::HostText("get_metaps", "get_metaps");
        std::string title = ServiceText::HostText("notice", "notice");
        engine::MessageBox(Commons::FormatText(format, gift.amount), title);
    } else {
        money->nCoin = engine::SaturatingAdd(money->nCoin, static_cast<double>(gift.amount));
        money->SaveData();
    }
}

namespace {

// The "item" elements under greywhisk/items; logs a parse error.
// A reply that does not parse gives no items at all.
pugi::xml_node ItemsNode(pugi::xml_document& doc, const std::string& body, bool boxOnError) {
    pugi::xml_parse_result result = doc.load_buffer(body.data(), body.size());
    if (!result) {
        engine::Log("Error description: %s", result.description());
        engine::Log("Error offset: %d", static_cast<int>(result.offset));
        if (boxOnError) engine::MessageBox("Can't load xml data", "Error");
        // A failed parse can leave the elements read so far in the document; the reset drops them.
        doc.reset();
        return pugi::xml_node();
    }
    // A missing element gives a null node, and asking that for a child is allowed, so no check is
    // needed between the steps. The node points into doc, which must outlive it.
    return doc.child("greywhisk").child("items");
}

}  // namespace

void ServerControl::HandleSettingReply(const std::string& body, bool adSettings) {
    pugi::xml_document doc;
    pugi::xml_node items = ItemsNode(doc, body, adSettings);
    // A reply that does not parse changes nothing, not even its first items.
    if (!items || doc.empty()) return;
    AdData* ad = records::Ad();
    for (pugi::xml_node item = items.child("item"); item; item = item.next_sibling("item")) {
        // Plain settings replies are walked without effect; only the ad settings change the
        // record.
        if (!adSettings || !ad) continue;
        int video = Commons::StringToInt(item.child("video").text().as_string());
        // Each item overwrites the flag, so the last one decides: video 1 clears it, 2 sets it.
        ad->bEqualReq = (video != 1);
    }
}

void ServerControl::HandleIndieGoReply(const std::string& body) {
    StageData* stage = records::Stage();
    SocialData* social = records::Social();
    // The flag is only ever set here, never cleared. At nNowB 19 a success reply changes nothing;
    // at 20 it counts.
    if (body.find("success") != std::string::npos && stage && social && stage->nNowB >= 20)
        social->b20I = true;
}
