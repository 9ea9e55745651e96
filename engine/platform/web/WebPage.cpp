/*
 * Runs small JavaScript snippets in the page, each doing nothing when the hook or window object it
 * needs is absent.
 */
#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

namespace kal::WebPage {

void PersistData() {
    EM_ASM({
        if (Module.kalPersist) Module.kalPersist();
    });
}

void OpenTab(const std::string& url) {
    EM_ASM(
        {
            if (typeof window == 'object') window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer');
        },
        url.c_str());
}

}  // namespace kal::WebPage
