#pragma once
// Moved: the accessors make the rules managers.
#include "state/rules/RecordAccess.h"
