#pragma once
// The game-server client: one sender for POST requests and one dispatcher of
// the replies, told apart by their request tag. The requests themselves are
// built by GameHelper (GetCurrentServerTime, InsertUserData).
//
// Replies are outside input: a clock reply that is not a JSON object or has
// no numeric "currentTime" is a failed reply and changes nothing; a gift is
// paid only as a whole amount within its cap, and a paid gift is saved at once.

#include <string>

#include "platform/core/Ref.h"
#include "platform/net/HttpClient.h"

// Request tags.
inline constexpr char SERVER_TAG_CHK_TIME[] = "CHK_TIME";
inline constexpr char SERVER_TAG_INSERT_USER[] = "INSERT_USER";
inline constexpr char SERVER_TAG_SETTING[] = "Setting";
inline constexpr char SERVER_TAG_SETTING_AD[] = "SettingAD";
inline constexpr char SERVER_TAG_GET_USER_INFO[] = "GetUserInfo";
inline constexpr char SERVER_TAG_INDIE_GO[] = "IndieGo";

// Request files under the server root.
inline constexpr char SERVER_FILE_TIME[] = "GetServerTime.php";
inline constexpr char SERVER_FILE_INSERT[] = "GlovInsertData.php";

// The header line of every game-server request.
inline constexpr char SERVER_FORM_HEADER[] = "Content-Type: application/x-www-form-urlencoded";

// A gift of the clock reply: kind and amount, or nothing.
struct ServerGift {
    enum Kind { NONE, GEM, COIN };
    Kind kind = NONE;
    long long amount = 0;
    // "Gem_25", "Coin_500", "Gem_10_20": the kind, then whole numbers (no
    // sign, digits only, no overflow) of which the last is the amount,
    // 0 < N <= cap. Anything else gives NONE.
    static ServerGift Parse(const std::string& text, long long gemCap, long long coinCap);
};

class ServerControl : public engine::RefObject {
  public:
    static ServerControl* pServerControlInstance_;
    static ServerControl* CreateInstance();

    ~ServerControl() override;

    // Sends a POST: body bytes as given, the tag, one custom header line
    // unless header is "-". The target is retained by the request until the
    // reply has been delivered to the handler.
    void requestServer(engine::RefObject* target, const std::string& url, const std::string& body,
                       const std::string& tag, const std::string& header,
                       engine::HttpRequest::Callback handler);

    // The completion handler of every game-server request (main thread).
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    // Percent-encodes one form value (everything but A-Z a-z 0-9 - . _ ~).
    static std::string FormEncode(const std::string& value);

  private:
    ServerControl() = default;
    void HandleClockReply(const std::string& body);
    void HandleSettingReply(const std::string& body, bool adSettings);
    void HandleIndieGoReply(const std::string& body);
    void ApplyGift(const std::string& giftText);
};
