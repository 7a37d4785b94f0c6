// Stand-ins for lobby operations that are not built yet: each does only what
// it can without its screen.

#include "lobby/GameHelper.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
