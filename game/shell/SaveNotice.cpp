#include "game/shell/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "game/save/Database.h"

namespace kal {

void SaveNotice::Describe(TypeBuilder<SaveNotice>& t) { t.Field("panel", &SaveNotice::panel); }

void SaveNotice::Awake() { Refresh(); }

// Every frame, paused or not: a save can fail at any moment, and the player must see it at once.
void SaveNotice::Update() { Refresh(); }

void SaveNotice::Refresh() {
    GameObject* strip = panel.Get();
    if (strip && strip->ActiveSelf() != Database::SaveFailing()) strip->SetActive(Database::SaveFailing());
}

}  // namespace kal
