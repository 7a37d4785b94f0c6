/*
 * Builds a table of SDL function pointers and redirects the plain SDL names to it. One macro list
 * produces the table's members here and the symbol lookups in SdlApi.cpp, while the redirecting
 * defines repeat the names by hand because a macro cannot emit a define. The first redirected call
 * runs Sdl(), which fills the table; later calls read the same one. Code that needs SDL's own
 * names must define EF_SDL_NO_ROUTES before including this header.
 */
#pragma once
// SDL2, loaded when the window or the sound device first asks for it
// (dlopen), so that a headless run never loads it and all it needs. Include
// after <SDL.h>: the SDL calls named below then go through the loaded
// library. Where it cannot be loaded every call fails as SDL reports a
// failure (SDL_InitSubSystem -1, a null window, device 0, ...).

#ifdef EF_HAVE_SDL2

#include <SDL.h>

// A new call needs an entry here and a matching define below. Without the define, its callers
// would refer to SDL directly and need it at link time; without the entry, the define names a
// member that does not exist. Variadic functions cannot join, as the Missing template in
// SdlApi.cpp matches only fixed argument lists.
#define EF_SDL_CALLS(X)                   \
    X(SDL_CloseAudioDevice)               \
    X(SDL_ConvertPixels)                  \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_CreateRenderer)                 \
    X(SDL_CreateTexture)                  \
    X(SDL_CreateWindow)                   \
    X(SDL_DestroyRenderer)                \
    X(SDL_DestroyTexture)                 \
    X(SDL_DestroyWindow)                  \
    X(SDL_FillRect)                       \
    X(SDL_FlushEvent)                     \
    X(SDL_FreeSurface)                    \
    X(SDL_GL_GetCurrentContext)           \
    X(SDL_GL_GetProcAddress)              \
    X(SDL_GetCurrentAudioDriver)          \
    X(SDL_GetCurrentVideoDriver)          \
    X(SDL_GetDisplayUsableBounds)         \
    X(SDL_GetError)                       \
    X(SDL_GetRendererInfo)                \
    X(SDL_GetRendererOutputSize)          \
    X(SDL_GetTicks)                       \
    X(SDL_GetWindowFlags)                 \
    X(SDL_GetWindowSize)                  \
    X(SDL_GetWindowSizeInPixels)          \
    X(SDL_GetWindowSurface)               \
    X(SDL_InitSubSystem)                  \
    X(SDL_LogSetOutputFunction)           \
    X(SDL_MapRGB)                         \
    X(SDL_OpenAudioDevice)                \
    X(SDL_PauseAudioDevice)               \
    X(SDL_PollEvent)                      \
    X(SDL_PumpEvents)                     \
    X(SDL_QuitSubSystem)                  \
    X(SDL_RenderClear)                    \
    X(SDL_RenderGeometry)                 \
    X(SDL_RenderPresent)                  \
    X(SDL_RenderReadPixels)               \
    X(SDL_RenderSetClipRect)              \
    X(SDL_SetHint)                        \
    X(SDL_SetRenderDrawBlendMode)         \
    X(SDL_SetRenderDrawColor)             \
    X(SDL_SetTextureBlendMode)            \
    X(SDL_SetTextureScaleMode)            \
    X(SDL_SetWindowFullscreen)            \
    X(SDL_SetWindowIcon)                  \
    X(SDL_SetWindowMinimumSize)           \
    X(SDL_ShowSimpleMessageBox)           \
    X(SDL_UpdateTexture)                  \
    X(SDL_UpdateWindowSurfaceRects)

namespace engine {

// Once Sdl() has returned, no pointer in the table is null: a function the library lacks gets the
// Missing answer, even when loaded is true. That answer is -1 for int results and a zero value for
// other results.
struct SdlApi {
// The type comes from SDL's own declaration, so SDL_GetTicks becomes a pointer to a function
// returning Uint32. decltype does not evaluate its operand, so this creates no link dependency on
// SDL.
#define EF_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    // Must be expanded before the defines below exist, or the member names would themselves be
    // replaced by routed expressions.
    EF_SDL_CALLS(EF_SDL_MEMBER)
#undef EF_SDL_MEMBER
    bool loaded = false;  // the library was found
};

// Loaded on the first call, kept for the process.
const SdlApi& Sdl();

}  // namespace engine

#ifndef EF_SDL_NO_ROUTES
// The inner name is not replaced again, since the preprocessor does not re-expand a macro inside
// its own expansion. The routes take no parameters, so they also work where a function is named
// without being called. A call written with a leading :: does not compile through them.
#define EF_SDL_ROUTE(name) (::engine::Sdl().name)
#define SDL_CloseAudioDevice EF_SDL_ROUTE(SDL_CloseAudioDevice)
#define SDL_ConvertPixels EF_SDL_ROUTE(SDL_ConvertPixels)
#define SDL_CreateRGBSurfaceWithFormatFrom EF_SDL_ROUTE(SDL_CreateRGBSurfaceWithFormatFrom)
#define SDL_CreateRenderer EF_SDL_ROUTE(SDL_CreateRenderer)
#define SDL_CreateTexture EF_SDL_ROUTE(SDL_CreateTexture)
#define SDL_CreateWindow EF_SDL_ROUTE(SDL_CreateWindow)
#define SDL_DestroyRenderer EF_SDL_ROUTE(SDL_DestroyRenderer)
#define SDL_DestroyTexture EF_SDL_ROUTE(SDL_DestroyTexture)
#define SDL_DestroyWindow EF_SDL_ROUTE(SDL_DestroyWindow)
#define SDL_FillRect EF_SDL_ROUTE(SDL_FillRect)
#define SDL_FlushEvent EF_SDL_ROUTE(SDL_FlushEvent)
#define SDL_FreeSurface EF_SDL_ROUTE(SDL_FreeSurface)
#define SDL_GL_GetCurrentContext EF_SDL_ROUTE(SDL_GL_GetCurrentContext)
#define SDL_GL_GetProcAddress EF_SDL_ROUTE(SDL_GL_GetProcAddress)
#define SDL_GetCurrentAudioDriver EF_SDL_ROUTE(SDL_GetCurrentAudioDriver)
#define SDL_GetCurrentVideoDriver EF_SDL_ROUTE(SDL_GetCurrentVideoDriver)
#define SDL_GetDisplayUsableBounds EF_SDL_ROUTE(SDL_GetDisplayUsableBounds)
// Without the library this returns a fixed text naming it, so callers can report the cause in the
// usual way.
#define SDL_GetError EF_SDL_ROUTE(SDL_GetError)
#define SDL_GetRendererInfo EF_SDL_ROUTE(SDL_GetRendererInfo)
#define SDL_GetRendererOutputSize EF_SDL_ROUTE(SDL_GetRendererOutputSize)
// Stays at 0 when the library is absent, so a wait measured with it would not advance.
#define SDL_GetTicks EF_SDL_ROUTE(SDL_GetTicks)
#define SDL_GetWindowFlags EF_SDL_ROUTE(SDL_GetWindowFlags)
#define SDL_GetWindowSize EF_SDL_ROUTE(SDL_GetWindowSize)
#define SDL_GetWindowSizeInPixels EF_SDL_ROUTE(SDL_GetWindowSizeInPixels)
#define SDL_GetWindowSurface EF_SDL_ROUTE(SDL_GetWindowSurface)
#define SDL_InitSubSystem EF_SDL_ROUTE(SDL_InitSubSystem)
#define SDL_LogSetOutputFunction EF_SDL_ROUTE(SDL_LogSetOutputFunction)
#define SDL_MapRGB EF_SDL_ROUTE(SDL_MapRGB)
#define SDL_OpenAudioDevice EF_SDL_ROUTE(SDL_OpenAudioDevice)
#define SDL_PauseAudioDevice EF_SDL_ROUTE(SDL_PauseAudioDevice)
// Without the library this answers 0, not the -1 of other int calls, because a loop such as while
// (SDL_PollEvent(&e)) would take -1 for an event and never end.
#define SDL_PollEvent EF_SDL_ROUTE(SDL_PollEvent)
#define SDL_PumpEvents EF_SDL_ROUTE(SDL_PumpEvents)
#define SDL_QuitSubSystem EF_SDL_ROUTE(SDL_QuitSubSystem)
#define SDL_RenderClear EF_SDL_ROUTE(SDL_RenderClear)
#define SDL_RenderGeometry EF_SDL_ROUTE(SDL_RenderGeometry)
#define SDL_RenderPresent EF_SDL_ROUTE(SDL_RenderPresent)
#define SDL_RenderReadPixels EF_SDL_ROUTE(SDL_RenderReadPixels)
#define SDL_RenderSetClipRect EF_SDL_ROUTE(SDL_RenderSetClipRect)
#define SDL_SetHint EF_SDL_ROUTE(SDL_SetHint)
#define SDL_SetRenderDrawBlendMode EF_SDL_ROUTE(SDL_SetRenderDrawBlendMode)
#define SDL_SetRenderDrawColor EF_SDL_ROUTE(SDL_SetRenderDrawColor)
#define SDL_SetTextureBlendMode EF_SDL_ROUTE(SDL_SetTextureBlendMode)
#define SDL_SetTextureScaleMode EF_SDL_ROUTE(SDL_SetTextureScaleMode)
#define SDL_SetWindowFullscreen EF_SDL_ROUTE(SDL_SetWindowFullscreen)
#define SDL_SetWindowIcon EF_SDL_ROUTE(SDL_SetWindowIcon)
#define SDL_SetWindowMinimumSize EF_SDL_ROUTE(SDL_SetWindowMinimumSize)
#define SDL_ShowSimpleMessageBox EF_SDL_ROUTE(SDL_ShowSimpleMessageBox)
#define SDL_UpdateTexture EF_SDL_ROUTE(SDL_UpdateTexture)
#define SDL_UpdateWindowSurfaceRects EF_SDL_ROUTE(SDL_UpdateWindowSurfaceRects)
#endif  // EF_SDL_NO_ROUTES

#endif  // EF_HAVE_SDL2
