// The game with damaged assets, through the real SDL2 picture, font and drawing backends: every
// picture missing, truncated, a FIFO or past its size limit in turn, a font that is not a font, a
// broken snowfall, no asset folder at all. Each damage is one clear log line per file, and a tour
// through the menu, the introduction, a game and its result panel still completes.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"
#include "game/puzzle/rules.h"
#include "tests/reliability/files.h"
#include "tests/support/harness.h"

namespace rs::reliability {
namespace {

namespace fs = std::filesystem;
namespace rules = rs::game::rules;

// Small, for speed; 9:16 like the phones, so the layout is the usual 576 x 1024 points.
constexpr int kWidth = 90;
constexpr int kHeight = 160;

std::vector<std::string> assetNames(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(ROWSHIFT_ASSET_DIR)) {
        if (e.is_regular_file() && e.path().extension() == extension) {
            names.push_back(e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// A copy of the assets (links to them) with the files in `names` damaged by `damage`.
class DamagedAssets {
public:
    DamagedAssets(const std::vector<std::string>& names,
                  const std::function<void(const std::string&)>& damage) {
        for (const auto& e : fs::directory_iterator(ROWSHIFT_ASSET_DIR)) {
            if (!e.is_regular_file()) continue;
            const std::string file = e.path().filename().string();
            const std::string copy = m_folder.file(file);
            if (std::find(names.begin(), names.end(), file) != names.end()) {
                damage(copy);
            } else {
                fs::create_symlink(e.path(), copy);
            }
        }
    }
    const std::string& path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
};

void missing(const std::string& /*path*/) {}

void truncated(const std::string& path) {
    const std::string whole = readFile(ROWSHIFT_ASSET_DIR "/" + fs::path(path).filename().string());
    writeFile(path, whole.substr(0, whole.size() / 2));
}

void text(const std::string& path) {
    writeFile(path, "this is not what its name says\n");
}

/// A FIFO, which nothing writes: opening it to read would wait for ever.
void fifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

/// One byte larger than its kind's limit, and sparse: nothing to write, and nothing is read.
void pastItsLimit(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    const AssetKind kind = extension == ".png"   ? AssetKind::Picture
                           : extension == ".otf" ? AssetKind::Font
                                                 : AssetKind::Particles;
    writeFile(path, "");
    fs::resize_file(path, assetSizeLimit(kind) + 1);
}

struct Damage {
    const char* how;
    void (*apply)(const std::string& path);
    const char* says = "";  // what each line says of it
};
constexpr Damage kMissing{"missing", missing};
constexpr Damage kTruncated{"truncated", truncated};
constexpr Damage kText{"text", text};
constexpr Damage kFifo{"a FIFO", fifo};
constexpr Damage kPastItsLimit{"past its limit", pastItsLimit, "bytes, past the limit of"};

/// The game on the SDL2 backends, drawing off-screen, driven through every screen.
class Tour {
public:
    explicit Tour(const std::string& assets) {
        setAssetRoot(assets);
        auto images = std::make_unique<SdlImageCache>();
        auto fonts = std::make_unique<SdlFontCache>();
        Backends b;
        b.renderer = SdlRenderer::createOffscreen(kWidth, kHeight, *images, *fonts);
        b.images = std::move(images);
        b.fonts = std::move(fonts);
        b.audio = std::make_unique<RecordingAudio>();
        b.settings = std::make_unique<MemorySettings>();
        Director& d = Director::get();
        d.reset(std::move(b));
        d.setView(std::make_unique<View>("Rowshift", kWidth, kHeight));
        rs::game::resetProcessValues();
        rowshift_native_entry(nullptr);
    }
    ~Tour() {
        // SDL's objects go while SDL is still there.
        Director::get().shutdown();
        Director::get().reset(Backends{});
        rs::game::destroyAppForTesting();
        rs::game::resetProcessValues();
        setAssetRoot(ROWSHIFT_ASSET_DIR);
    }

    /// Empty when every screen was reached, else where it stopped.
    std::string run() {
        if (!rs::game::app()->launch()) return "the game did not launch";
        frames(160);  // the menu's buttons are in
        HelloWorld* menu = layer<HelloWorld>();
        if (menu == nullptr) return "no menu";
        ++menus;
        tap(*menu->Rank_Btn);
        frames(200);
        if (!menu->Back_Armed) return "the introduction did not open";
        tap(*menu->Intro_Back_Btn);
        frames(90);
        if (!menu->Menu_Active) return "the introduction did not close";
        tap(*menu->Sound_Btn);
        frames(30);
        tap(*menu->Sound_Btn);
        frames(30);
        if (MUSIC != 1) return "the sound button did not switch twice";
        tap(*menu->Play_Btn);
        frames(40);
        Play_Screen* play = layer<Play_Screen>();
        if (play == nullptr) return "no puzzle screen";
        tapAt(play->toWorldSpace(play->screenPoint(384, 760)));  // the first tap starts it
        frames(2);
        nearlySolved(*play);
        const Vec2 from = play->toWorldSpace(play->slotPoint(0));
        const Vec2 to{from.x + 0.1f * Director::get().visibleSize().width, from.y};
        down(from);
        move(to);
        frames(1);
        up(to);
        frames(80);
        if (play->Game_State != 1000 || play->Result_Home_Item == nullptr) {
            return "no result panel";
        }
        tap(*play->Result_Home_Item);
        frames(30);
        if (layer<HelloWorld>() == nullptr) return "not back on the menu";
        ++menus;
        frames(10);
        return {};
    }

    rs::testing::LogCapture log;  // made first: it hears the backends from their start
    int menus = 0;

private:
    template <class T>
    T* layer() const {
        Scene* s = Director::get().runningScene();
        if (s == nullptr || s->isTransition() || s->childCount() == 0) return nullptr;
        return dynamic_cast<T*>(s->children().front());
    }
    void frames(int n) {
        Director& d = Director::get();
        for (int i = 0; i < n; ++i) d.step(d.animationInterval());
    }
    Vec2 pixel(Vec2 world) const {
        const View* v = Director::get().view();
        const Vec2 s = v->designToSurface().apply(world);
        return {s.x, v->frameSize().height - s.y};
    }
    void down(Vec2 world) { Director::get().touchBegan(0, pixel(world)); }
    void move(Vec2 world) { Director::get().touchMoved(0, pixel(world)); }
    void up(Vec2 world) { Director::get().touchEnded(0, pixel(world)); }
    void tapAt(Vec2 world) {
        down(world);
        frames(1);
        up(world);
    }
    void tap(const Node& node) { tapAt(node.parent()->toWorldSpace(node.position())); }

    /// Every row one colour, the first red ball waiting in row 1's left parking slot.
    static void nearlySolved(Play_Screen& s) {
        for (int i = 0; i < rules::kFlags; ++i) s.Slot_Empty[i] = i < rules::kSlots;
        for (int i = rules::kSlots; i < rules::kFlags; ++i) s.Slot_Empty[i] = false;
        for (int r = 1; r <= 5; ++r) {
            for (int column = 1; column <= 5; ++column) {
                const int position = r == 1 && column == 1 ? 0 : column;
                const int index = rules::slotIndex(r, position);
                s.Slot_Empty[index] = false;
                s.Ball[(r - 1) * 5 + column]->setPosition(s.slotPoint(index));
            }
        }
    }
};

class DamagedAssetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    /// Runs the tour; returns the warning and error lines it logged.
    static std::vector<std::string> tour(const std::string& assets, int* menus = nullptr) {
        Tour t(assets);
        const std::string stopped = t.run();
        EXPECT_EQ(stopped, "");
        if (menus != nullptr) *menus = t.menus;
        std::vector<std::string> lines;
        for (const auto& line : t.log.lines()) {
            if (line.level >= LogLevel::Warn) lines.push_back(line.tag + ": " + line.message);
        }
        return lines;
    }

    static int naming(const std::vector<std::string>& lines, const std::string& file) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find("\"" + file + "\"") != std::string::npos;
        }));
    }

    static void eachSays(const std::vector<std::string>& lines, const Damage& damage) {
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(damage.says), std::string::npos) << line;
        }
    }
};

TEST_F(DamagedAssetsTest, IntactAssetsLogNothing) {
    EXPECT_EQ(tour(ROWSHIFT_ASSET_DIR), std::vector<std::string>{});
}

// Every picture the game has is used by the tour, so each damaged one shows exactly once; all
// of them at once is the hardest case for the layout (every hit box a placeholder's).
TEST_F(DamagedAssetsTest, EveryPictureMissingTruncatedTextOrTooLargeIsOneLineEach) {
    const std::vector<std::string> pictures = assetNames(".png");
    ASSERT_GE(pictures.size(), 25u);
    for (const Damage& damage : {kMissing, kTruncated, kText, kPastItsLimit}) {
        SCOPED_TRACE(damage.how);
        DamagedAssets assets(pictures, damage.apply);
        const std::vector<std::string> lines = tour(assets.path());
        EXPECT_EQ(lines.size(), pictures.size()) << ::testing::PrintToString(lines);
        eachSays(lines, damage);
        for (const std::string& picture : pictures) EXPECT_EQ(naming(lines, picture), 1) << picture;
    }
}

// Nothing waits on a FIFO that nothing writes: not the picture's size from its header, nor its
// pixels. The snowfall refuses a texture that is not a file as its own fault, once a menu.
TEST_F(DamagedAssetsTest, EveryPictureAFifoIsOneLineEachAndNeverWaitedFor) {
    const std::vector<std::string> pictures = assetNames(".png");
    DamagedAssets assets(pictures, fifo);
    int menus = 0;
    const std::vector<std::string> lines = tour(assets.path(), &menus);
    EXPECT_EQ(lines.size(), pictures.size() - 1 + static_cast<std::size_t>(menus))
        << ::testing::PrintToString(lines);
    for (const std::string& picture : pictures) {
        EXPECT_EQ(naming(lines, picture), picture == "snowflake.png" ? 0 : 1) << picture;
    }
    EXPECT_EQ(naming(lines, "snow_fall.plist"), menus);
}

TEST_F(DamagedAssetsTest, AFontThatIsNotAFontIsOneLine) {
    const std::string font = "Perfectly Together.otf";
    for (const Damage& damage : {kMissing, kText, kTruncated, kFifo, kPastItsLimit}) {
        SCOPED_TRACE(damage.how);
        DamagedAssets assets({font}, damage.apply);
        const std::vector<std::string> lines = tour(assets.path());
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        eachSays(lines, damage);
        EXPECT_EQ(naming(lines, font), 1);
    }
}

// The menu reads its snowfall each time it is built: one line each time, and no snow.
TEST_F(DamagedAssetsTest, ABrokenSnowfallIsOneLineForEachMenu) {
    for (const Damage& damage : {kMissing, kTruncated, kFifo, kPastItsLimit}) {
        SCOPED_TRACE(damage.how);
        DamagedAssets assets({"snow_fall.plist"}, damage.apply);
        int menus = 0;
        const std::vector<std::string> lines = tour(assets.path(), &menus);
        EXPECT_EQ(menus, 2);
        EXPECT_EQ(static_cast<int>(lines.size()), menus) << ::testing::PrintToString(lines);
        eachSays(lines, damage);
        EXPECT_EQ(naming(lines, "snow_fall.plist"), menus);
    }
}

// No folder at all: one line for each file the game asks for, and it still plays through.
TEST_F(DamagedAssetsTest, NoAssetFolderIsOneLinePerFileAndTheTourStillCompletes) {
    TempFolder empty;
    int menus = 0;
    const std::vector<std::string> lines = tour(empty.file("nothing"), &menus);
    std::set<std::string> named;
    for (const std::string& file : assetNames(".png")) {
        // The snowfall names snowflake.png, and the snowfall is gone too.
        const int expected = file == "snowflake.png" ? 0 : 1;
        EXPECT_EQ(naming(lines, file), expected) << file;
        if (naming(lines, file) > 0) named.insert(file);
    }
    EXPECT_EQ(naming(lines, "Perfectly Together.otf"), 1);
    EXPECT_EQ(naming(lines, "snow_fall.plist"), menus);
    EXPECT_EQ(lines.size(), named.size() + 1 + static_cast<std::size_t>(menus));
}

}  // namespace
}  // namespace rs::reliability
