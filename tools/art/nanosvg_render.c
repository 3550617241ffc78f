/* Renders SVG files through SDL_image's own SVG loader (nanosvg), the renderer the game uses, so
 * the art can be checked as the game will draw it rather than as a fuller renderer would.
 *
 * Build: cc -O1 tools/art/nanosvg_render.c -o /tmp/nanosvg_render $(sdl2-config --cflags --libs) -lSDL2_image
 * Usage: /tmp/nanosvg_render WIDTH OUT_DIR FILE.svg...   writes OUT_DIR/000.png, 001.png, ... in order
 * Exits 1 if any file fails to load.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s WIDTH OUT_DIR FILE.svg...\n", argv[0]);
        return 2;
    }
    int width = atoi(argv[1]);
    int fails = 0;
    for (int i = 3; i < argc; i++) {
        SDL_RWops *rw = SDL_RWFromFile(argv[i], "rb");
        SDL_Surface *s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : NULL;
        if (rw) SDL_RWclose(rw);
        if (!s) {
            printf("FAIL %s: %s\n", argv[i], IMG_GetError());
            fails++;
            continue;
        }
        char out[1024];
        snprintf(out, sizeof out, "%s/%03d.png", argv[2], i - 3);
        if (IMG_SavePNG(s, out) != 0) {
            printf("FAIL writing %s: %s\n", out, IMG_GetError());
            fails++;
        }
        SDL_FreeSurface(s);
    }
    printf("rendered %d, failed %d\n", argc - 3 - fails, fails);
    return fails != 0;
}
