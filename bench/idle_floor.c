/* The floor for bench/idle_cpu.sh: the least a program can do with a
 * 640x480 SDL window that wakes 60 times a second, takes its events and
 * puts a small changed area on screen as often as the engine's waiting
 * line does (its wait mark). Runs until it is told to stop.
 *
 *   idle_floor [PRESENTS_PER_SECOND]   (4 unless given: the engine's waiting line
 *   presented 39 times in 10 s)
 */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kWidth = 640, kHeight = 480, kStepsPerSecond = 60, kMarkSize = 16 };

static void AddNanoseconds(struct timespec* at, long nanoseconds) {
  at->tv_nsec += nanoseconds;
  while (at->tv_nsec >= 1000000000L) {
    at->tv_nsec -= 1000000000L;
    ++at->tv_sec;
  }
}

/* One step of the mark's two looks: a small square lit or dark. */
static void PresentMark(SDL_Window* window, int lit) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  SDL_Rect mark = {kWidth - 40, kHeight - 40, kMarkSize, kMarkSize};
  SDL_FillRect(surface, &mark, lit ? SDL_MapRGB(surface->format, 255, 255, 255) : 0);
  SDL_UpdateWindowSurfaceRects(window, &mark, 1);
}

int main(int argc, char** argv) {
  const double presentsPerSecond = argc > 1 ? atof(argv[1]) : 4;
  /* The window's surface goes out through shared memory, as the engine's
   * does on X11, not through a GL renderer. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "idle_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Lirae floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                        SDL_WINDOW_SHOWN);
  if (!window) {
    fprintf(stderr, "idle_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface) SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 40, 60, 90));
  SDL_UpdateWindowSurface(window);

  const long period = 1000000000L / kStepsPerSecond;
  const double stepsPerPresent = presentsPerSecond > 0 ? kStepsPerSecond / presentsPerSecond : 0;
  double nextPresent = stepsPerPresent;
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long step = 0;; ++step) {
    AddNanoseconds(&next, period);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    if (stepsPerPresent > 0 && step >= nextPresent) {
      nextPresent += stepsPerPresent;
      PresentMark(window, (int)(nextPresent / stepsPerPresent) % 2);
    }
  }
}
