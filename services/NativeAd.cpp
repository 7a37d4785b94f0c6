// AdManager's native-ad path and the port it goes through.
//
// The request carries the ad network's app token and the app's store id from
// the settings; neither is logged. A click link is opened only when it is an
// https or store link.

#include "services/NativeAd.h"

#include "services/AdManager.h"
#include "services/ServiceSettings.h"
#include "services/ServiceText.h"
#include "state/Commons.h"

namespace NativeAdPort {
namespace {
Factory& TheFactory() {
    static Factory factory;
    return factory;
}
}  // namespace

void SetFactory(Factory factory) {
    TheFactory() = std::move(factory);
}

NativeAdRequest* CreateRequest() {
    const Factory& factory = TheFactory();
    return factory ? factory() : nullptr;
}
}  // namespace NativeAdPort

void AdManager::RequestPubAd() {
    NativeAdRequest* request = NativeAdPort::CreateRequest();
    if (!request) return;
    request->addUrlParameter("app_token", ServiceSettings::AdAppToken());
    request->addUrlParameter("os", "android");
    request->addUrlParameter("bundle_id", ServiceSettings::AdBundleId());
    request->addUrlParameter("os_version", "5.0");
    request->addUrlParameter("device_model", "android");
    request->send([this](NativeAdRequest* r, bool ok) { request_ready_callback(r, ok); });
}

void AdManager::request_ready_callback(NativeAdRequest* request, bool ok) {
    if (!ok || !request) return;
    std::vector<NativeAdModel*> ads = request->ads();
    if (ads.empty() || !ads.front()) return;
    ads.front()->load([this](NativeAdModel* m, bool loaded) { model_ready_callback(m, loaded); });
}

void AdManager::model_ready_callback(NativeAdModel* model, bool ok) {
    if (!ok || !model || !model->isNativeAd()) return;
    strPubTitle = model->title();
    if (pPubIcon && pPubIcon->getReferenceCount() > 0) pPubIcon->release();
    pPubIcon = model->icon();
    if (pPubIcon) pPubIcon->retain();
    strPubClickUrl = model->clickUrl();
    model->confirmBeacon("impression");
}

void AdManager::ClickPubAd() {
    if (ServiceText::IsOpenableLink(strPubClickUrl)) Commons::OpenURL(strPubClickUrl);
}
