#pragma once
// Constants shared by every part of the game: the host class, the save keys
// of the thirteen records and the marks of the save format.

// The host activity class and its static getter; every host lookup is made on
// this class.
inline constexpr char HOST_CLASS_PATH[] = "com/meru/emberfall1/Emberfall";
inline constexpr char HOST_GETTER_NAME[] = "Get_Emberfall";
inline constexpr char HOST_GETTER_SIGNATURE[] = "()Ljava/lang/Object;";

// A stored entry that decodes to this text holds no record.
inline constexpr char NO_DATA_MARK[] = "NODATA";
// Member of every record: time of its last save, seconds since the epoch.
inline constexpr char TIME_FLAG_KEY[] = "TIME_FLAG";
// Suffix of the key under which an entry that could not be read is kept.
inline constexpr char BAD_ENTRY_SUFFIX[] = ".bad";

// Save keys, in the order the records are created at launch.
inline constexpr char DATA_KEY_ENERGY[] = "Energy";
inline constexpr char DATA_KEY_MONEY[] = "Money";
inline constexpr char DATA_KEY_SOCIAL[] = "Social";
inline constexpr char DATA_KEY_LEVEL[] = "Level";
inline constexpr char DATA_KEY_GAME_HELPER[] = "GameHelper";
inline constexpr char DATA_KEY_AD[] = "Ad";
inline constexpr char DATA_KEY_CROSS_PROMOTE[] = "CrossPromote";
inline constexpr char DATA_KEY_HERO[] = "Hero";
inline constexpr char DATA_KEY_HERO_SKILL[] = "HeroSkill";
inline constexpr char DATA_KEY_INVEST[] = "Invest";
inline constexpr char DATA_KEY_STAGE[] = "Stage";
inline constexpr char DATA_KEY_WIZARD[] = "Wizard";
inline constexpr char DATA_KEY_KNIGHT[] = "Knight";
inline constexpr const char* DATA_KEYS_LAUNCH_ORDER[] = {
    DATA_KEY_ENERGY, DATA_KEY_MONEY,         DATA_KEY_SOCIAL, DATA_KEY_LEVEL,      DATA_KEY_GAME_HELPER,
    DATA_KEY_AD,     DATA_KEY_CROSS_PROMOTE, DATA_KEY_HERO,   DATA_KEY_HERO_SKILL, DATA_KEY_INVEST,
    DATA_KEY_STAGE,  DATA_KEY_WIZARD,        DATA_KEY_KNIGHT};

// Appended to every share text.
inline constexpr char SHARE_HASHTAG[] = "#Gloom_Vault";

// The download link that share texts end with (a setting).
inline constexpr char DOWN_LINK[] = "https://emberfall.example/get";

// The six hero stats; the ids of HeroItem.
enum HERO_DATA_TYPE {
    HERO_DATA_MP = 1,
    HERO_DATA_M_HP = 2,
    HERO_DATA_M_ATK = 3,
    HERO_DATA_M_DEF = 4,
    HERO_DATA_W_ATK = 5,
    HERO_DATA_W_HEAL = 6,
};
