// The privacy notice: a short notice with Back and Agree, and the full text behind a link.
// Agree stores the consent in the save data, saves at once and starts the world loader.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class PrivacyPanel : public Component {
    KAL_COMPONENT(PrivacyPanel)
    TemplateRef menuPanel, loadPanel;

    void Awake() override;
    void LateUpdate() override;

    void Privacy();  // the full text instead of the short notice
    void Menu();
    void Agree();

    static void Describe(TypeBuilder<PrivacyPanel>& t);

private:
    void FitParagraphs();
};

}  // namespace kal
