/*
 * Runs a timed bar and, once it is full, asks the tour owner for a restart. Awake finds the panel
 * and the bar, OnEnable empties the bar each time the view is shown, and Update fills it and then
 * acts.
 */
#include "game/delivery/DeliveryRestartPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryPanel.h"

namespace kal {

void DeliveryRestartPanel::Describe(TypeBuilder<DeliveryRestartPanel>&) {}

void DeliveryRestartPanel::Awake() {
    if (Transform* parent = transform->Parent()) deliveryPanel = parent->gameObject->GetComponent<DeliveryPanel>();
    if (Transform* s = transform->Find("Panel/Slider")) slider = s->gameObject->GetComponent<Slider>();
}

void DeliveryRestartPanel::OnEnable() {
    if (Slider* bar = slider.Get()) bar->value = 0;
}

void DeliveryRestartPanel::Update() {
    Slider* bar = slider.Get();
    // Without a bar there is no clock, so the restart is never requested.
    if (!bar) return;
    if (bar->value < 1) {
        // At 60 frames a second each step is 0.25 / 60, about 0.0042, so some 240 frames fill the
        // bar. The cap makes it end on exactly 1, and the restart follows on the next Update,
        // after the full bar has been set.
        bar->value = std::min(1.0f, bar->value + kFillPerSecond * Time::deltaTime);
        return;
    }
    DeliveryPanel* panel = deliveryPanel.Get();
    if (Delivery* tour = panel ? panel->delivery.Get() : nullptr) tour->RestartDelivery();
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage("ShowAll");
}

}  // namespace kal
