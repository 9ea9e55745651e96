// The privacy notice: a short notice with Back and Agree, and the full text behind a link.
// The full text scrolls by dragging, with its scrollbar and with the mouse wheel.
// Agree stores the consent in the save data, saves at once and starts the world loader.
//
// The settings panel opens the same full text to be read again (`Review`): then there is no
// Agree, the consent stays as it is, and Back, Escape or the pad's B return to the settings.
#pragma once

#include "engine/core/Component.h"

namespace kal {

class PrivacyPanel : public Component {
    KAL_COMPONENT(PrivacyPanel)
    TemplateRef menuPanel, loadPanel, settingsPanel;
    // Opened from the settings panel to read the policy again; Back returns there.
    bool review = false;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // Reference units the full text moves for one notch of the mouse wheel (about three lines).
    static constexpr float kWheelStep = 40;

    void Privacy();  // the full text instead of the short notice
    void Review();   // the full text alone, to read again: no Agree, Back returns to the settings
    void Menu();     // back to the menu, or to the settings panel after Review
    void Agree();    // does nothing after Review

    static void Describe(TypeBuilder<PrivacyPanel>& t);

private:
    void FitParagraphs();
};

}  // namespace kal
