/*
 * Logs each spoken line, then hands it to the page's hook if there is one.
 */
#include "web/web_announcer.h"

#include <emscripten.h>

#include <string>

#include "engine/log.h"

// clang-format off
EM_JS(void, rs_announce, (const char* text), {
    const announce = Module["rowshiftAnnounce"];
    if (typeof announce === "function") announce(UTF8ToString(text));
});
// clang-format on

namespace rs::web {

void LiveRegionAnnouncer::announce(std::string_view text) {
    // A string_view need not end in a zero, which both calls below rely on.
    const std::string line(text);
    RS_LOGD("announce", "%s", line.c_str());
    rs_announce(line.c_str());
}

}  // namespace rs::web
