#pragma once
// The screens' side of the callbacks that the game state and the online
// services own (GameApp, HeroManager, AdManager, ServiceAccess): registered
// once the run's game helper exists, so the layers below the screens never
// include one.

namespace lobby {

// Registers every screen callback; repeating it changes nothing.
void RegisterScreenHooks();

}  // namespace lobby
