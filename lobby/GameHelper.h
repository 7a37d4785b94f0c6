#pragma once
// Moved: the run-wide helper is game state.
#include "state/GameHelper.h"
