// Seam bodies of the main button layer: replaced one by one as the panels land.

#include "progression/MainBtnLayer.h"

