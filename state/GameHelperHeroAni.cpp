// The heroes' pose frames that the battle buttons and poses play.

#include <string>
#include <vector>

#include "platform/visuals/Animation.h"
#include "state/GameHelper.h"
#include "state/records/KnightData.h"
#include "state/records/WizardData.h"
#include "state/rules/KnightManager.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/WizardManager.h"

namespace {

// Forms count from 1, so KnightAniShortAtk subtracts 1 to reach its table row.
int SelectedKnightForm() {
    return records::KnightForm();
}

// Unlike WizardAniWalk, this creates the manager when there is none yet. Form 1 still stands in
// while the manager has no record.
int SelectedWizardForm() {
    WizardManager* wm = WizardManager::CreateInstance();
    return wm && wm->pWizardData ? wm->pWizardData->nSelectMagic : 1;
}

}  // namespace

void GameHelper::KnightAniShortAtk(engine::Animation* animation) {
    if (!animation) return;
    // One row for each knight form, in form order, built on the first call and kept. Rows differ
    // in length, and a repeated name holds a pose longer or plays the swing backwards: row 1 runs
    // 1 to 4 and back to 1. Some rows borrow long-attack or walk frames, so names can't be built
    // from the form number alone.
    static const std::vector<std::vector<const char*>> kFrames = {
        {"F1_man_shortatk_1_1", "F1_man_shortatk_1_2", "F1_man_shortatk_1_3", "F1_man_shortatk_1_4",
         "F1_man_shortatk_1_4", "F1_man_shortatk_1_3", "F1_man_shortatk_1_2", "F1_man_shortatk_1_1"},
        {"F2_man_shortatk_1", "F2_man_shortatk_2", "F2_man_shortatk_3", "F2_man_shortatk_2"},
        {"F3_man_longatk_1", "F3_man_longatk_2", "F3_man_longatk_3", "F3_man_longatk_4", "F3_man_shortatk_1",
         "F3_man_shortatk_2", "F3_man_shortatk_3", "F3_man_walk_1"},
        {"F4_man_shortatk_1", "F4_man_shortatk_1", "F4_man_shortatk_2", "F4_man_shortatk_2",
         "F4_man_shortatk_3", "F4_man_shortatk_3"},
        {"F5_man_shortatk_1", "F5_man_shortatk_2", "F5_man_shortatk_3", "F5_man_shortatk_1",
         "F5_man_shortatk_2", "F5_man_shortatk_3", "F5_man_longatk_1", "F5_man_longatk_3"},
        {"F6_man_shortatk_1", "F6_man_shortatk_2", "F6_man_shortatk_3"},
        {"F7_man_shortatk_1", "F7_man_shortatk_2", "F7_man_shortatk_1", "F7_man_shortatk_3",
         "F7_man_shortatk_1", "F7_man_shortatk_4"},
        {"F8_man_shortatk_1", "F8_man_shortatk_2", "F8_man_shortatk_3", "F8_man_shortatk_4"},
    };
    // Form 3 reads row 2. The index is not checked, so the form must lie between 1 and 8, and a
    // new form needs its row added first.
    for (const char* name : kFrames[static_cast<std::size_t>(SelectedKnightForm() - 1)])
        animation->addSpriteFrameWithFileName(std::string(name) + ".png");
}

// Both names follow one pattern for every form, so no table is needed: form 4 adds
// "F4_woman_heal_1.png", then "F4_woman_heal_2.png".
void GameHelper::WizardAniHeal(engine::Animation* animation) {
    if (!animation) return;
    const std::string form = std::to_string(SelectedWizardForm());
    animation->addSpriteFrameWithFileName("F" + form + "_woman_heal_1.png");
    animation->addSpriteFrameWithFileName("F" + form + "_woman_heal_2.png");
}
