/*
 * Colours the tour's views once in Awake and afterwards switches between them. The four public
 * switching methods all go through Show, which records the requested number in shown_ and then
 * changes the active state of the view objects, so the record and the screen change in one place.
 * Pausing takes a separate path: it goes straight to the tour owner and leaves the views alone.
 */
#include "game/delivery/DeliveryPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryAdressPanel.h"
#include "game/delivery/DeliveryFinishPanel.h"
#include "game/delivery/DeliveryRestartPanel.h"
#include "game/save/Constants.h"

namespace kal {

void DeliveryPanel::Describe(TypeBuilder<DeliveryPanel>& t) {
    t.Field("deliveryAdressPanel", &DeliveryPanel::deliveryAdressPanel)
        .Field("deliveryFinishPanel", &DeliveryPanel::deliveryFinishPanel)
        .Field("deliveryRestartPanel", &DeliveryPanel::deliveryRestartPanel)
        .Field("delivery", &DeliveryPanel::delivery)
        .Method("SetDeliveryAdressPanel", &DeliveryPanel::SetDeliveryAdressPanel)
        .Method("SetDeliveryFinishPanel", &DeliveryPanel::SetDeliveryFinishPanel)
        .Method("SetDeliveryRestartPanel", &DeliveryPanel::SetDeliveryRestartPanel)
        .Method("DisableAllPanels", &DeliveryPanel::DisableAllPanels);
}

void DeliveryPanel::Awake() {
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    // The card's header strip is the first theme colour with 0.05 taken off red, green and blue
    // and the alpha kept: a red of 0.50 becomes 0.45.
    const Color header{c1.r - 0.05f, c1.g - 0.05f, c1.b - 0.05f, c1.a};
    const struct {
        const char* path;
        Color color;
    } images[] = {
        {"DeliveryAdress", c1},
        {"DeliveryAdress/Panel/Panel/Panel", header},
        {"DeliveryAdress/Panel/Panel/Slider/Background", c2},
        {"DeliveryAdress/Panel/Panel/Slider/Fill Area/Fill", c1},
        {"DeliveryFinish/Panel", c1},
        {"DeliveryFinish/Panel/Panel", c2},
        {"DeliveryFinish/Panel/Panel/Scroll", c2},
        {"DeliveryFinish/Panel/Panel/Scrollbar/Sliding Area/Handle", c1},
        {"DeliveryFinish/Panel/Stop", c2},
        {"DeliveryFinish/Panel/Continue", c2},
        {"DeliveryRestart/Panel", c1},
        {"DeliveryRestart/Panel/Slider/Background", c2},
        {"DeliveryRestart/Panel/Slider/Fill Area/Fill", c1},
    };
    // A path that is not found, or an object without an Image, is skipped, so a template lacking
    // one of these parts still gets its other colours.
    for (const auto& i : images)
        if (Transform* t = transform->Find(i.path))
            if (auto* image = t->gameObject->GetComponent<Image>()) image->color = i.color;
}

void DeliveryPanel::Show(int view) {
    shown_ = view;
    // Hide first, so that a view being shown never runs beside another one.
    const Component* views[] = {deliveryAdressPanel.Get(), deliveryFinishPanel.Get(), deliveryRestartPanel.Get()};
    // View numbers start at 1 and array indices at 0, hence i + 1: for view 2, indices 0 and 2 are
    // switched off and index 1 is left alone. View 0 matches no index, so everything goes off and
    // the line after the loop shows nothing.
    for (int i = 0; i < 3; ++i)
        if (views[i] && i + 1 != view) views[i]->gameObject->SetActive(false);
    if (view >= 1 && view <= 3 && views[view - 1]) views[view - 1]->gameObject->SetActive(true);
}

void DeliveryPanel::SetDeliveryAdressPanel() { Show(1); }
void DeliveryPanel::SetDeliveryFinishPanel() { Show(2); }
void DeliveryPanel::SetDeliveryRestartPanel() { Show(3); }
void DeliveryPanel::DisableAllPanels() { Show(0); }

void DeliveryPanel::SetDeliveryPaused(bool paused) {
    // The flag lives in the tour owner, not here; without an owner the request is dropped and not
    // remembered for a later one.
    if (Delivery* d = delivery.Get()) d->pause = paused;
}

}  // namespace kal
