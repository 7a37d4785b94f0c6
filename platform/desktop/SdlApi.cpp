// Included before the routing macros: the names below are SDL's own.
#ifdef EF_HAVE_SDL2

#include <SDL.h>
#include <dlfcn.h>

#include <type_traits>

#define EF_SDL_NO_ROUTES
#include "platform/desktop/SdlApi.h"

namespace engine {
namespace {

// What a call answers when SDL2 could not be loaded: SDL's own failure.
template <class F>
struct Missing;
template <class R, class... A>
struct Missing<R (*)(A...)> {
    static R call(A...) {
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (std::is_same_v<R, int>)
            return -1;
        else
            return R{};
    }
};

const char* MissingError() {
    return "SDL2 (libSDL2-2.0.so.0) cannot be loaded";
}

}  // namespace

const SdlApi& Sdl() {
    static const SdlApi api = [] {
        SdlApi a;
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        a.loaded = lib != nullptr;
#define EF_SDL_BIND(name)                                                    \
    if (lib) a.name = reinterpret_cast<decltype(a.name)>(dlsym(lib, #name)); \
    if (!a.name) a.name = &Missing<decltype(a.name)>::call;
        EF_SDL_CALLS(EF_SDL_BIND)
#undef EF_SDL_BIND
        if (!lib) {
            a.SDL_GetError = &MissingError;
            a.SDL_PollEvent = [](SDL_Event*) { return 0; };  // no event
        }
        return a;
    }();
    return api;
}

}  // namespace engine

#endif  // EF_HAVE_SDL2
