// Engine-internal: other engine modules (render: window resizes) see every SDL event that the
// input module pumps at the start of a frame. Not for game code.
#pragma once

#include <SDL.h>

#include <functional>

namespace kal {

using SdlEventListener = std::function<void(const SDL_Event&)>;
// Returns a handle for RemoveSdlEventListener. Listeners run in the order they were added,
// before the input module handles the event itself.
int AddSdlEventListener(SdlEventListener listener);
void RemoveSdlEventListener(int handle);

}  // namespace kal
