// The least a software-drawn game must do in a window: fill a window-sized
// streaming texture and present it unscaled, 60 times a second, for a number
// of seconds. Prints the monotonic time (ms) of its first present. Used by
// window_bench as the yardstick.
//
// trivial_window WIDTH HEIGHT SECONDS

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h)
                 : nullptr;
    if (!texture) return 1;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double hz = static_cast<double>(SDL_GetPerformanceFrequency());
    for (long frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < h; ++y)
                std::memset(static_cast<char*>(pixels) + static_cast<long>(y) * pitch,
                            static_cast<int>(frame + y), static_cast<std::size_t>(w) * 4);
            SDL_UnlockTexture(texture);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        if (frame == 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first present %.3f\n", now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6);
            std::fflush(stdout);
        }
        const double next = (frame + 1) / 60.0, now = (SDL_GetPerformanceCounter() - start) / hz;
        if (now > seconds) break;
        if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000));
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
