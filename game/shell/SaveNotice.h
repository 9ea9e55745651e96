// The notice that the game cannot save: a small strip along the bottom edge, "Não foi possível
// salvar o progresso", shown for as long as saving fails (Database::SaveFailing) and gone as
// soon as a save works again.
//
// It lives below the "Database" service (so it is there from the first boot step and survives
// scene loads), on its own canvas drawn above every panel. None of its graphics take pointer
// events, so the panels and touch controls under it work as before.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class SaveNotice : public Component {
    KAL_COMPONENT(SaveNotice)
    Ref<GameObject> panel;  // "Panel": the strip with its text

    void Awake() override;
    void Update() override;

    static void Describe(TypeBuilder<SaveNotice>& t);

private:
    void Refresh();
};

}  // namespace kal
