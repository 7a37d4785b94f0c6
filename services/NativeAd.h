#pragma once
// The native-ad request port: the platform side that fetches native ads (a
// request with URL parameters, a list of ad models that load their images,
// a click link and an impression beacon). No platform provides it yet, so
// the factory is empty by default and requests cannot be created; tests and
// a later platform install one with NativeAdPort::SetFactory.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

class NativeAdModel : public engine::RefObject {
  public:
    using Ready = std::function<void(NativeAdModel* model, bool ok)>;
    // False for ad models of other kinds (video, banner).
    virtual bool isNativeAd() const = 0;
    virtual std::string title() const = 0;
    // The loaded icon image; nullptr when none.
    virtual engine::RefObject* icon() const = 0;
    virtual std::string clickUrl() const = 0;
    // Confirms a beacon ("impression").
    virtual void confirmBeacon(const std::string& name) = 0;
    // Starts loading the model's images; ready is called when done.
    virtual void load(Ready ready) = 0;
};

class NativeAdRequest : public engine::RefObject {
  public:
    using Ready = std::function<void(NativeAdRequest* request, bool ok)>;
    virtual void addUrlParameter(const std::string& name, const std::string& value) = 0;
    virtual void send(Ready ready) = 0;
    // The ads of the answer, in order (empty before it).
    virtual std::vector<NativeAdModel*> ads() const = 0;
};

namespace NativeAdPort {
// Makes a new request (autoreleased), or nullptr when native ads are not available.
using Factory = std::function<NativeAdRequest*()>;
void SetFactory(Factory factory);
NativeAdRequest* CreateRequest();
}  // namespace NativeAdPort
