// The statement "DeliveryFinish" of the delivery panel: shown when a tour ends, it lists every
// job with its address and its pay or "Falha", adds the total row "Ganhos" and settles the tour
// all or nothing. Only a tour whose every job succeeded pays: its sum, the fraction cut off, is
// added to the money and the save file is written at once ("Tarefa concluída!"); otherwise the
// total reads "$0" and the money does not change ("Tarefa não concluída!").
//
// From here button 8's release (or Continue) leads to the restart countdown and button 1 (or
// Stop) gives the vehicle back. The stick's vertical axis scrolls the list, one full length per
// second; the list opens at its end, where the total stands.
//
// Children: "Panel/Text" title, "Panel/Hint" the keys of the two choices, "Panel/Stop",
// "Panel/Continue"; rows are made from `item` (a job) and `item2` (the total) below `content`.
// A row has the images "Panel/Panel" and "Panel (1)/Panel (1)" and the labels "Panel/Text" (what)
// and "Panel (1)/Text (1)" (amount).
#pragma once

#include "engine/core/Component.h"

namespace kal {

class Database;
class DeliveryPanel;
class InputManager;
class RectTransform;
class Scrollbar;
class Text;

class DeliveryFinishPanel : public Component {
    KAL_COMPONENT(DeliveryFinishPanel)
public:
    static constexpr float kScrollDownDelay = 0.1f;

    Ref<Database> database;
    Ref<InputManager> inputManager;
    Ref<DeliveryPanel> deliveryPanel;
    Ref<RectTransform> content;
    TemplateRef item;
    TemplateRef item2;
    Ref<Scrollbar> scrollbar;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Continue();
    void Cancel();
    void ScrollDown();

    static void Describe(TypeBuilder<DeliveryFinishPanel>& t);

private:
    GameObject* AddRow(const TemplateRef& row, const std::string& what, const std::string& amount, bool nothing);
    void ShowHint();
};

}  // namespace kal
