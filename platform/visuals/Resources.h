#pragma once
// Where the build put the game's resources: <build>/resources, holding the
// placeholder art and particle plists under "hd" and the data files under
// "data". EF_RESOURCE_DIR in the environment overrides it.

#include <string>

namespace engine {

std::string DefaultResourceRoot();
// Points FileUtils at DefaultResourceRoot() with the search paths "hd" then
// "data".
void UseDefaultResources();

// What a scene does when it is left: drops the textures and sprite frames
// nothing else holds and empties the frame and animation caches.
void PurgeUnusedCaches();

}  // namespace engine
