#include "platform/visuals/Resources.h"

#include <cstdlib>

#include "platform/core/FileUtils.h"

#ifndef EF_RESOURCE_DIR
#define EF_RESOURCE_DIR "resources"
#endif

namespace engine {

std::string DefaultResourceRoot() {
    if (const char* env = std::getenv("EF_RESOURCE_DIR"); env && *env) return env;
    return EF_RESOURCE_DIR;
}

void UseDefaultResources() {
    FileUtils& fu = FileUtils::instance();
    fu.setResourceRoots({DefaultResourceRoot()});
    fu.setSearchPaths({"hd", "data"});
}

}  // namespace engine
