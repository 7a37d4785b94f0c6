// Minimal bodies until the game-server client is complete.
#include "services/ServerControl.h"

// Accepts the game-server calls and does nothing with them: a request is dropped, its handler is
// never called, and no reply changes a record. It defines the same members as
// services/ServerControl.cpp, so only one of the two can be linked.
ServerControl* ServerControl::pServerControlInstance_ = nullptr;

ServerControl* ServerControl::CreateInstance() {
    if (!pServerControlInstance_) pServerControlInstance_ = new ServerControl();
    return pServerControlInstance_;
}
ServerControl::~ServerControl() = default;
// The empty braces keep the member defaults, kind NONE and amount 0.
ServerGift ServerGift::Parse(const std::string&, long long, long long) { return {}; }
void ServerControl::requestServer(engine::RefObject*, const std::string&, const std::string&, const std::string&,
                                  const std::string&, engine::HttpRequest::Callback) {}
void ServerControl::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse*) {}
std::string ServerControl::FormEncode(const std::string& value) { return value; }
void ServerControl::HandleClockReply(const std::string&) {}
void ServerControl::HandleSettingReply(const std::string&, bool) {}
void ServerControl::HandleIndieGoReply(const std::string&) {}
void ServerControl::ApplyGift(const std::string&) {}
