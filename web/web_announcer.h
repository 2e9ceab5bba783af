#pragma once

#include "engine/announcer.h"

namespace rs::web {

/// The game's spoken lines in the page's polite live region (page.js, `rowshiftAnnounce`), where
/// a screen reader reads them out; also a debug line on the console.
class LiveRegionAnnouncer : public Announcer {
public:
    void announce(std::string_view text) override;
};

}  // namespace rs::web
