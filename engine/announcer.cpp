/*
 * Sends announced lines to the debug log, cut by length, not terminator.
 */
#include "engine/announcer.h"

#include "engine/log.h"

namespace rs {

void LogAnnouncer::announce(std::string_view text) {
    RS_LOGD("announce", "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace rs
