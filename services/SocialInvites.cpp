// The game helper's invitation handlers: each builds the invitation text with
// the download link, hands it to the social bridge, marks the ad bridge,
// counts the invite and sends its analytics event.

#include "platform/core/Audio.h"
#include "platform/core/Saturate.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"

namespace {

enum class Bridge { Invite, Post };

void Invite(int kind, Bridge bridge, bool closingBreak, const char* event) {
    if (ServiceAccess::SoundOn()) engine::AudioEngine::instance().playEffect("btn1.wav");
    std::string text = Commons::GetStringFromKey("invite_desc", "invite_desc") + " \n" +
                       Commons::GetStringFromKey("download", "download") + Commons::GetDownLink();
    if (closingBreak) text += " \n";
    SocialManager* social = SocialManager::CreateInstance();
    if (bridge == Bridge::Invite)
        social->InviteSocial(kind, text);
    else
        social->PostingSocial(kind, text);
    AdManager::CreateInstance()->bFullAdAfterShop = true;
    // A saved count at the int maximum stays there.
    if (GameHelperData* data = records::HelperData())
        data->nSocialCount = engine::SaturatingAdd(data->nSocialCount, 1);
    Commons::LogEvent(event, "-");
}

}  // namespace

void GameHelper::FaceBookInvite(engine::RefObject*) {
    Invite(SOCIAL_FACEBOOK, Bridge::Invite, true, "FACEBOOK_INVITE");
}

void GameHelper::TwitterInvite(engine::RefObject*) {
    Invite(SOCIAL_TWITTER, Bridge::Invite, false, "TWITTER_INVITE");
}

void GameHelper::KakaoTalkInvite(engine::RefObject*) {
    Invite(SOCIAL_KAKAOTALK, Bridge::Invite, false, "KAKAOTALK_INVITE");
}

void GameHelper::KakaoStoryInvite(engine::RefObject*) {
    Invite(SOCIAL_KAKAOTALK, Bridge::Post, false, "KAKAOSTORY_INVITE");
}

void GameHelper::EmailInvite(engine::RefObject*) {
    Invite(SOCIAL_EMAIL, Bridge::Invite, true, "EMAIL_INVITE");
}
