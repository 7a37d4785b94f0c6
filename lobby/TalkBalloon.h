#pragma once
// The lobby's talk balloons: the speakers of the big balloon and the images
// the balloons are made of. The balloons themselves are built by the lobby
// layer (Intro::ShowSmallTalk, ShowMiddleTalk, ShowBigTalk).

#include <string>

// Speaker of a big talk balloon.
enum TALK_TYPE {
    TALK_BOY = 1,    // the knight
    TALK_GIRL = 2,   // the wizard
    TALK_BOSS = 3,   // the dark girl
    TALK_DWORF = 4,  // a worker dwarf
};

namespace TalkBalloon {

inline constexpr char kSmallImage[] = "Word_Short.png";
inline constexpr char kMiddleImage[] = "Word_middle.png";
inline constexpr char kBigImage[] = "Word_Big.png";
inline constexpr char kBackdropImage[] = "BlankBtn.png";
inline constexpr char kNextImage[] = "Word_Nextbt.png";
inline constexpr char kNextPressedImage[] = "Word_Nextbt_t.png";

// Node tag and z of the big balloon's backdrop on the lobby layer.
inline constexpr int kBigTalkTag = 1000;
inline constexpr int kBigTalkZ = 11;

// Timing of a timed balloon after its delay: fade in, hold, fade out (the
// text fades out a little faster than its balloon).
inline constexpr float kFadeIn = 0.4f;
inline constexpr float kHold = 1.0f;
inline constexpr float kBalloonFadeOut = 0.4f;
inline constexpr float kTextFadeOut = 0.3f;

// The portrait of a speaker; any value other than the knight, the wizard
// and the dark girl shows the dwarf.
std::string PortraitImage(int talkType);

}  // namespace TalkBalloon
