/*
 * Maps a speaker value to a portrait file name: 2 gives Girl_Front.png, while 4 reaches
 * Dworf_Front.png through the default.
 */
#include "lobby/TalkBalloon.h"

namespace TalkBalloon {

std::string PortraitImage(int talkType) {
    switch (talkType) {
        case TALK_BOY:
            return "Boy_Front.png";
        case TALK_GIRL:
            return "Girl_Front.png";
        case TALK_BOSS:
            return "Boss_Front.png";
        default:
            return "Dworf_Front.png";
    }
}

}  // namespace TalkBalloon
