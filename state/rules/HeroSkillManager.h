#pragma once
// The skill record, the skill queue of three slots ("nSkill1".."nSkill3",
// -1 empty) and the skill-command input state. Nothing here saves the record.

#include <string>

#include "platform/core/Ref.h"
#include "state/records/HeroSkillData.h"

class HeroSkillManager : public engine::RefObject {
  public:
    static HeroSkillManager* pHeroSkillManagerInstance_;
    static HeroSkillManager* CreateInstance();

    ~HeroSkillManager() override;

    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "HeroSkill". Loads it when it is not loaded.
    void BindData(HeroSkillData* data);

    // --- Skill table ----------------------------------------------------------
    // The table in id order (the record's own list).
    engine::ObjectArray* GetHeroSkillList();
    // "Magic_Skill_" + (id + 1) + ".png".
    static std::string GetHeroSkillBookImg(int id);
    // Host text of key "skill" + id (the key is also the default).
    static std::string GetHeroSkillName(int id);
    // id - "nNowSkill": 0 or less owned, 1 the next to buy.
    int GetSkillStatus(int id);
    // The skill's command digits; 0 when there is no such skill.
    int GetSkillCommand(int id);
    // The price of the skill whose id is the argument as an int; 0 when none.
    double GetSkillPrice(double id);

    // --- Command input --------------------------------------------------------
    // Unless recording: nCommand = 0 and recording starts.
    void InitCommand();
    // While recording: nCommand = nCommand x 10 + digit (a digit that would
    // take it beyond the int range is dropped).
    void MakeCommand(int digit);
    // The first owned skill (id <= "nNowSkill"), in table order, whose command
    // is nCommand; -1 when none.
    int GetSkillCommandRight();

    // --- Queue ----------------------------------------------------------------
    // Into the first empty slot; the third slot is overwritten when all are full.
    void MakeSkill(int id);
    // Takes the first slot and moves the others down; -1 when empty.
    int UseSkill();
    bool IsFullSkill();
    bool IsEmptySkill();
    // "Magic_Ball_" + (id + 1) + ".png" for slot 1..3 holding a skill;
    // "blank.png" otherwise.
    std::string GetSkillBallImg(int slot);

    HeroSkillData* pHeroSkillData = nullptr;  // owned
    int nCommand = 0;                         // command digits entered so far
    bool bRecording = false;                  // a command is being entered
    int nSkillGauge = 0;                      // ticks of the skill gauge
    bool bCommandOpen = false;                // the command window is open
    bool bFullSkill = false;                  // the queue was full at the last manager set-up
    bool bSkillRunning = false;               // a skill cast is in progress

  private:
    HeroSkillManager() = default;
    HeroSkillItem* FindSkill(int id);
};
