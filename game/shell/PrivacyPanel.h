// The privacy notice: a short notice with Back and Agree, and the full text behind a link.
// The full text scrolls by dragging, with its scrollbar and with the mouse wheel.
// Agree stores the consent in the save data, saves at once and starts the world loader.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class PrivacyPanel : public Component {
    KAL_COMPONENT(PrivacyPanel)
    TemplateRef menuPanel, loadPanel;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // Reference units the full text moves for one notch of the mouse wheel (about three lines).
    static constexpr float kWheelStep = 40;

    void Privacy();  // the full text instead of the short notice
    void Menu();
    void Agree();

    static void Describe(TypeBuilder<PrivacyPanel>& t);

private:
    void FitParagraphs();
};

}  // namespace kal
