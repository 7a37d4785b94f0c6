// Seam bodies of the main button layer: replaced one by one as the panels land.

#include "progression/MainBtnLayer.h"

// OpenTreasure: not built yet.
void MainBtnLayer::OpenTreasure(engine::RefObject*) { }

// TouchShareBtn: not built yet.
void MainBtnLayer::TouchShareBtn(engine::RefObject*) { }

// TouchSkillBtn: not built yet.
void MainBtnLayer::TouchSkillBtn(engine::RefObject*) { }

// BuySkill: not built yet.
void MainBtnLayer::BuySkill(engine::RefObject*) { }

// BuySkillTime: not built yet.
void MainBtnLayer::BuySkillTime(engine::RefObject*) { }

// BuyInvest: not built yet.
void MainBtnLayer::BuyInvest(engine::RefObject*) { }

// CheckSkill: not built yet.
void MainBtnLayer::CheckSkill(float) { }

// StopSkillIncrease: not built yet.
void MainBtnLayer::StopSkillIncrease() { }

// AfterSkill: not built yet.
void MainBtnLayer::AfterSkill() { }

// AfterSkill2: not built yet.
void MainBtnLayer::AfterSkill2() { }

// ShowCommandWindow: not built yet.
void MainBtnLayer::ShowCommandWindow() { }

// TouchCmdBtn: not built yet.
void MainBtnLayer::TouchCmdBtn(engine::RefObject*) { }

// TouchCloseBtn2: not built yet.
void MainBtnLayer::TouchCloseBtn2(engine::RefObject*) { }

// ObjctMoveFinished2: not built yet.
void MainBtnLayer::ObjctMoveFinished2(engine::Node*) { }

// RefreshSkillBall: not built yet.
void MainBtnLayer::RefreshSkillBall(bool) { }

// TryRunSkill: not built yet.
void MainBtnLayer::TryRunSkill(engine::RefObject*) { }

// RunSkillAni: not built yet.
void MainBtnLayer::RunSkillAni() { }

// RunSkillReal: not built yet.
void MainBtnLayer::RunSkillReal(float) { }
