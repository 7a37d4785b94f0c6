// Seam bodies of the mine, shop, rewarded-video and link operations of the
// main button layer, until the economy panels land.

#include "lobby/GameHelper.h"
#include "progression/MainBtnLayer.h"
#include "state/records/GameHelperData.h"


