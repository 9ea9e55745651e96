/*
 * Finds clips by name and hands them to the current AudioModule as one-shots. PlayAt and PlayUi
 * fill in a OneShot and go through Play, which does nothing when there is no module.
 */
#include "engine/audio/Sound.h"

#include <mutex>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace kal::sound {

namespace {
ClipPtr Find(const std::string& name) {
    AudioModule* m = AudioModule::Current();
    const std::string dir = m && !m->AssetDir().empty() ? m->AssetDir() : Assets::DefaultDir();
    std::string error;
    ClipPtr c = LoadClip(dir, name, error);
    if (!c) {
        // Remembers the names already reported, so a missing sound asked for every frame logs one
        // line. The lock keeps the set whole when threads call at once.
        static std::mutex mutex;
        static std::set<std::string> told;
        std::lock_guard lock(mutex);
        if (told.insert(name).second) log::Warn("audio: " + error);
    }
    return c;
}
}  // namespace

ClipPtr Clip(const std::string& clip) { return Find(clip); }

void Play(const std::string& clip, OneShot how) {
    AudioModule* m = AudioModule::Current();
    if (!m) return;
    if (ClipPtr c = Find(clip)) m->PlayOneShot(c, how);
}

void PlayAt(const std::string& clip, const Vec3& where, OneShot how) {
    how.spatial = true;
    how.position = where;
    Play(clip, how);
}

void PlayUi(const std::string& clip, float volume) {
    OneShot how;
    how.ui = true;
    how.volume = volume;
    Play(clip, how);
}

}  // namespace kal::sound
