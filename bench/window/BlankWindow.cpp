// The yardstick for the window benchmarks: an SDL2 window of the game's default size that only
// clears and presents, 60 times a second, with the game's renderer set-up and frame limiter.
// Prints "first frame drawn N ms after start" on standard error; runs until closed or SIGTERM.
#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int, char**) {
    using Clock = std::chrono::steady_clock;
    auto startedAt = Clock::now();
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "blank window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window = SDL_CreateWindow("Blank", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 450, 800,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "blank window: %s\n", SDL_GetError());
        return 2;
    }
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto next = Clock::now();
    bool first = true, quit = false;
    while (!g_stop && !quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 204, 230, 242, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (first) {
            first = false;
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - startedAt).count();
            std::fprintf(stderr, "first frame drawn %d ms after start\n", static_cast<int>(ms));
        }
        next += period;
        if (next < Clock::now() - period) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
