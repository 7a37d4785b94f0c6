// The game-server reply handlers: the first byte picks the request tag, the
// rest is the reply body; a few replies in a row on loaded managers.

#include "FuzzSupport.h"
#include "platform/net/HttpClient.h"
#include "services/ServerControl.h"
#include "services/ServiceAccess.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzsupport::GameSetUp();
    fuzzsupport::LoadManagers();
    static const char* const tags[] = {SERVER_TAG_CHK_TIME,   SERVER_TAG_INSERT_USER,   SERVER_TAG_SETTING,
                                       SERVER_TAG_SETTING_AD, SERVER_TAG_GET_USER_INFO, SERVER_TAG_INDIE_GO};
    const std::string body = fuzzsupport::Text(data + 1, size - 1);
    for (int round = 0; round < 2; ++round) {
        HttpRequest* req = HttpRequest::create();
        req->setTag(tags[data[0] % 6]);
        bool ok = (data[0] & 0x80) == 0;
        RefPtr<HttpResponse> res(new HttpResponse(
            req, ok, ok ? 200 : 500, std::vector<char>(body.begin(), body.end()), ok ? "" : "failed"));
        res->release();
        ServerControl::CreateInstance()->onHttpRequestCompleted(HttpClient::getInstance(), res.get());
    }
    fuzzsupport::Reset();
    return 0;
}
