// A plain SDL2 program, no engine: the start-up floor. It starts what the headless game starts
// (SDL with no video or audio device, SDL2_image, SDL2_ttf, a 1080 x 1920 software canvas),
// reads the files the game reads before its first frame, decodes the pictures of the game's
// first frame, draws that frame's quads, and prints one line once the frame is drawn. Then it
// waits for its standard input to close, and quits.
//
//   plain_start --assets DIR --quads FILE [--read FILE]...

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/programs/plain_sdl.h"

int main(int argc, char** argv) {
    std::string assets;
    std::string quadFile;
    std::vector<std::string> reads;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--assets") {
            assets = argv[i + 1];
        } else if (flag == "--quads") {
            quadFile = argv[i + 1];
        } else if (flag == "--read") {
            reads.push_back(argv[i + 1]);
        } else {
            std::fprintf(stderr, "plain_start: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (assets.empty() || quadFile.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: plain_start --assets DIR --quads FILE [--read FILE]...\n");
        return 2;
    }
    std::vector<plain::Quad> quads;
    std::string error;
    if (!plain::readQuads(quadFile, quads, error)) {
        std::fprintf(stderr, "plain_start: %s\n", error.c_str());
        return 1;
    }
    if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "plain_start: SDL does not start: %s\n", SDL_GetError());
        return 1;
    }
    std::size_t bytes = 0;
    for (const std::string& file : reads) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> content{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        bytes += content.size();
    }
    int code = 0;
    {
        plain::Canvas canvas;
        if (!canvas.open(1080, 1920, error) || !canvas.load(assets, quads, error)) {
            std::fprintf(stderr, "plain_start: %s\n", error.c_str());
            code = 1;
        } else {
            canvas.draw();
            std::printf("first frame: %zu quads, %d pictures and texts, %zu bytes read\n",
                        quads.size(), canvas.decoded(), bytes);
            std::fflush(stdout);
            // Like the game, it goes on until told to stop.
            while (std::fgetc(stdin) != EOF) {
            }
        }
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return code;
}
