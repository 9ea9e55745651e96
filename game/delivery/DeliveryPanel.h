// The delivery panel "DeliveryPanel" below "SystemManager": while a delivery vehicle is ridden it
// holds the three views of a tour, exactly one of them shown at a time: the address card
// "DeliveryAdress", the statement "DeliveryFinish" and the restart countdown "DeliveryRestart".
// The `Delivery` component that owns the tour creates it, sets `delivery` and removes it when
// the rider gets off or gives the vehicle back.
//
// It is also how the input sources pause a tour (DeliveryPause): the touch controls pause the
// job timer while they explain button 9.
#pragma once

#include "engine/core/Component.h"
#include "game/common/DeliveryPause.h"

namespace kal {

class Delivery;
class DeliveryAdressPanel;
class DeliveryFinishPanel;
class DeliveryRestartPanel;

class DeliveryPanel : public Component, public DeliveryPause {
    KAL_COMPONENT(DeliveryPanel)
public:
    // The three views, set on the template.
    Ref<DeliveryAdressPanel> deliveryAdressPanel;
    Ref<DeliveryFinishPanel> deliveryFinishPanel;
    Ref<DeliveryRestartPanel> deliveryRestartPanel;
    Ref<Delivery> delivery;  // the tour owner

    // Colours the views with the theme colours of the moment.
    void Awake() override;

    void SetDeliveryAdressPanel();
    void SetDeliveryFinishPanel();
    void SetDeliveryRestartPanel();
    void DisableAllPanels();

    // Whether the address card is the view this panel shows now (the pause panel and the touch
    // controls re-show the card by its path, also over another view).
    bool ShowsAdress() const { return shown_ == 1; }

    void SetDeliveryPaused(bool paused) override;

    static void Describe(TypeBuilder<DeliveryPanel>& t);

private:
    void Show(int view);
    int shown_ = 0;  // 0 none, 1 address, 2 statement, 3 restart
};

}  // namespace kal
