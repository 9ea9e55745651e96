// Sounds played by name, fire and forget: `sound::PlayAt("DoorOpen", door)` from a component.
//
// The name is a clip of <assets>/sounds/ (every one was loaded and checked when the game
// started, so this is a lookup, not a load). A name with no clip logs once and plays nothing.
// Without an audio device nothing is heard and nothing fails.
#pragma once

#include <string>

#include "engine/audio/AudioModule.h"

namespace kal::sound {

// At the listener, as the interface's sounds; `ui` ones go on while the game is paused.
void Play(const std::string& clip, OneShot how = {});
// From a place in the world (spatial, with `how`'s distances).
void PlayAt(const std::string& clip, const Vec3& where, OneShot how = {});
// The interface's own: at the listener, heard during a pause too.
void PlayUi(const std::string& clip, float volume = 1);
// The clip itself, for a component that keeps a source of its own (a loop whose volume it
// follows). Null, logged once, when there is no such clip.
ClipPtr Clip(const std::string& clip);

}  // namespace kal::sound
