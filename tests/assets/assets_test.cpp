// Every asset the game names is shipped, decodes, and has the size the layout relies on.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = ROWSHIFT_ASSET_DIR;

// One name per line, inner spaces kept, since names such as "Pimple Burst.mp3" have them. A
// manifest that cannot be opened gives an empty list, on which ManifestListsExistingFiles fails.
std::vector<std::string> manifest() {
    std::ifstream in(kAssets / "manifest.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The suffix must be shorter than the string, so a bare ".png" literal, as code comparing
// extensions would hold, does not count as an asset name.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() > suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The string literals of `source` that name an asset file.
std::vector<std::string> quotedAssetNames(const std::string& source) {
    // Pairs quotes from left to right. In f("Ball_1.png", 3) open is the first quote and close the
    // second, the text between them is kept for its extension, and the search goes on after close.
    std::vector<std::string> names;
    std::size_t open = source.find('"');
    while (open != std::string::npos) {
        // Stopping at a newline too limits an unpaired quote to its own line.
        const std::size_t close = source.find_first_of("\"\n", open + 1);
        if (close == std::string::npos) break;
        if (source[close] == '"') {
            const std::string literal = source.substr(open + 1, close - open - 1);
            for (std::string_view ext : {".png", ".mp3", ".otf", ".plist"}) {
                if (endsWith(literal, ext)) names.push_back(literal);
            }
            open = source.find('"', close + 1);
        } else {
            // close is at a newline here, so pairing starts afresh on the following line.
            open = source.find('"', close);
        }
    }
    return names;
}

// Ties SDL_image to a test's scope, so IMG_Quit runs even when a failed ASSERT returns early.
struct SdlImage {
    SdlImage() { IMG_Init(IMG_INIT_PNG); }
    ~SdlImage() { IMG_Quit(); }
};

TEST(Assets, ManifestListsExistingFiles) {
    const auto names = manifest();
    ASSERT_FALSE(names.empty());
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(fs::is_regular_file(kAssets / n));
        EXPECT_GT(fs::file_size(kAssets / n), 0u);
    }
}

// Scans the game's sources for quoted asset names, so a typo in code fails here and not on a phone.
TEST(Assets, EveryNameTheGameLoadsIsShipped) {
    const auto shipped = manifest();
    const std::set<std::string> known(shipped.begin(), shipped.end());
    int found = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(ROWSHIFT_SOURCE_DIR) / "game")) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        for (const std::string& name : quotedAssetNames(readText(entry.path()))) {
            ++found;
            EXPECT_TRUE(known.count(name)) << name << " named in " << entry.path();
        }
    }
    // Guards against a pass that checked nothing, as when the scan matches no literals. Every
    // mention counts, so a name used twice adds two.
    EXPECT_GT(found, 20) << "the scan should see the game's asset names";
}

TEST(Assets, PicturesDecode) {
    SdlImage sdl;
    for (const auto& n : manifest()) {
        if (fs::path(n).extension() != ".png") continue;
        SCOPED_TRACE(n);
        SDL_Surface* s = IMG_Load((kAssets / n).c_str());
        // ASSERT rather than EXPECT: the lines below read through the pointer.
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_GT(s->w, 0);
        EXPECT_GT(s->h, 0);
        SDL_FreeSurface(s);
    }
}

TEST(Assets, LayoutSizes) {
    SdlImage sdl;
    // Bounds are in pixels and inclusive, so equal minimum and maximum demand an exact size.
    // Ball_1.png may be 60 to 99 on each side: at 99, neighbours 100 apart still have 1 between
    // them.
    struct Case {
        const char* file;
        int minW, minH, maxW, maxH;
    };
    // The slot square must be exactly one slot; buttons must be comfortable thumb targets;
    // balls must leave a gap between neighbours 100 units apart; full-screen pictures are
    // one design size.
    const Case cases[] = {
        {"Hide_Square.png", 100, 100, 100, 100},
        {"GameOver_Home.png", 96, 96, 400, 400},
        {"GameOver_Play.png", 96, 96, 400, 400},
        {"Play_BTN.png", 96, 96, 600, 400},
        {"Rank_BTN.png", 96, 96, 400, 400},
        {"sound_on.png", 96, 96, 400, 400},
        {"sound_off.png", 96, 96, 400, 400},
        {"Intro_back.png", 96, 96, 400, 400},
        {"Ball_1.png", 60, 60, 99, 99},
        {"Ball_2.png", 60, 60, 99, 99},
        {"Ball_3.png", 60, 60, 99, 99},
        {"Ball_4.png", 60, 60, 99, 99},
        {"Ball_5.png", 60, 60, 99, 99},
        {"Line_Cut.png", 1, 500, 200, 1024},
        {"PlayScreen_BG.png", 768, 1024, 768, 1024},
        {"Mainscreen_BG.png", 768, 1024, 768, 1024},
        {"GameOver_Bg.png", 768, 1024, 768, 1024},
        {"Tap_To_Play.png", 768, 1024, 768, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SDL_Surface* s = IMG_Load((kAssets / c.file).c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_GE(s->w, c.minW);
        EXPECT_GE(s->h, c.minH);
        EXPECT_LE(s->w, c.maxW);
        EXPECT_LE(s->h, c.maxH);
        SDL_FreeSurface(s);
    }
}

TEST(Assets, SoundsDecode) {
    // Decoding needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The setenv above does not overwrite, so a driver already chosen in the environment is the
    // one used.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    // The device has to be open before the loads below, because Mix_LoadWAV converts each sound to
    // the device's format.
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const char* n : {"Button.mp3", "Pimple Burst.mp3", "level Complete.mp3"}) {
        SCOPED_TRACE(n);
        Mix_Chunk* c = Mix_LoadWAV((kAssets / n).c_str());
        ASSERT_NE(c, nullptr) << Mix_GetError();
        // alen is the decoded length in bytes, so a file that opens but yields no sound fails
        // here.
        EXPECT_GT(c->alen, 0u);
        Mix_FreeChunk(c);
    }
    // Music is streamed, not decoded whole as the effects are, so this load shows that the file
    // opens as music.
    Mix_Music* m = Mix_LoadMUS((kAssets / "BG.mp3").c_str());
    ASSERT_NE(m, nullptr) << Mix_GetError();
    Mix_FreeMusic(m);
    // Shut down in the reverse order of the set-up, after the chunks and the music are freed.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

TEST(Assets, FontRendersDigits) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* f = TTF_OpenFont((kAssets / "Perfectly Together.otf").c_str(), 50);
    ASSERT_NE(f, nullptr) << TTF_GetError();
    int w = 0, h = 0;
    // Only measures the text, drawing nothing. The floors are loose: eleven characters at size 50
    // must take more than 100 pixels in width.
    ASSERT_EQ(TTF_SizeUTF8(f, "0123456789:", &w, &h), 0);
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 30);
    TTF_CloseFont(f);
    TTF_Quit();
}

}  // namespace
