/*
 * Locates the resource folder and registers it with FileUtils, and empties the shared visual
 * caches between scenes.
 */
#include "platform/visuals/Resources.h"

#include <cstdlib>

#include "platform/core/FileUtils.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"

#ifndef EF_RESOURCE_DIR
#define EF_RESOURCE_DIR "resources"
#endif

namespace engine {

std::string DefaultResourceRoot() {
    // An empty variable counts as unset, so the path compiled in through the macro is used then
    // too.
    if (const char* env = std::getenv("EF_RESOURCE_DIR"); env && *env) return env;
    return EF_RESOURCE_DIR;
}

void UseDefaultResources() {
    FileUtils& fu = FileUtils::instance();
    // Replaces nothing by itself but names one root.
    fu.setResourceRoots({DefaultResourceRoot()});
    fu.setSearchPaths({"hd", "data"});
}

void PurgeUnusedCaches() {
    TextureCache::instance().removeUnusedTextures();
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    SpriteFrameCache::instance().purge();
    AnimationCache::instance().purge();
}

}  // namespace engine
