// The delivery job engine: the component on every delivery vehicle, next to its vehicle
// component (a `Motorbike` or a `Car`, reached only through the `Vehicle` interface).
//
// Mounting the vehicle makes a tour: one to ten jobs, each an address object of the city (tag
// "Adress") with a time limit of five seconds per unit of straight distance from the previous
// address, at least thirty. The rider drives to the address shown on the delivery panel
// ("DeliveryPanel" below "SystemManager"), presses button 9 within 5 units of it and stands
// still for `completeWaitFinishDeliveryTime`; after a 3-second pause the next job starts. The
// last job done, or the time of a job run out while riding, the panel shows the statement that
// pays the tour all or nothing. The vehicle's own reset hands over here (VehicleDepot): back to
// the depot, the pose the vehicle had when this component started.
//
// Failure handling: with no address in the scene the vehicle can be mounted, the panel says
// "Sem entregas!" and button 8 gives the vehicle back; a request away from the address is
// ignored; a job that runs out of time fails and ends the tour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/common/Vehicle.h"
#include "game/delivery/DeliveryClass.h"

namespace kal {

class InputManager;
class DeliveryPanel;

class Delivery : public Component, public VehicleDepot {
    KAL_COMPONENT(Delivery)
public:
    static constexpr int kMaxJobs = 10;
    static constexpr float kSecondsPerUnit = 5;
    static constexpr float kMinJobTime = 30;
    static constexpr float kHandOverReach = 5;     // units, inclusive
    static constexpr float kStandingSpeed = 0.5f;  // |speed| below this counts as standing
    static constexpr float kControlBack = 0.5f;    // seconds of standing before the rider may drive off
    static constexpr float kControlCut = 0.1f;     // seconds from a request to the control cut
    static constexpr float kConcludePause = 3;
    static constexpr float kExitGuard = 1;

    Ref<GameObject> sytemManager;  // "SystemManager", parent of the delivery panel
    Ref<InputManager> inputManager;
    TemplateRef deliveryPanel;              // "DeliveryPanel"
    std::vector<DeliveryClass> deliveries;  // the current tour in driving order; empty: none
    std::vector<std::string> lastVisitedAdresses;
    Vec3 startPosition{0, 0, 0};
    Quat startRotation{1, 0, 0, 0};
    int currentDelivery = 0;
    float deliveryTime = 0;
    bool startDelivery = false;
    bool enterTrigger = false;
    bool exitTrigger = false;
    bool waitFinishDelivery = false;
    float waitFinishDeliveryTime = 0;
    bool concludingDelivery = false;
    float concludingDeliveryTime = 0;
    // Per vehicle, on its template: seconds to stand still for a hand-over (at least 0.5) and
    // the pay of one completed job (above 0).
    float completeWaitFinishDeliveryTime = 2;
    float deliveryValue = 25;
    bool pause = false;
    float dontExitImediatly = 0;
    // The last job of a tour was handed over while nobody rode the vehicle: the statement (and
    // its pay) waits for the rider's return instead of being lost with the panel.
    bool statementPending = false;

    void Start() override;
    void Update() override;

    // The vehicle adapters: the vehicle component of this object, or nothing.
    std::optional<int> GetCurrentVehicleState() const;
    float GetCurrentVehicleVelocity() const;
    void SetCurrentVehicleControl(bool control);
    void SetCurrentVehicleState(int state);

    void StartDelivery();
    void FinishDelivery();
    void DisableDelivery();
    void CancelDelivery();
    void RestartDelivery();
    void ResetPosition() override;
    void DesableVehicleControll();

    // The current job, or null when no tour is shown.
    const DeliveryClass* CurrentJob() const;
    // The nearest hand-over point of the current job and its distance from the vehicle; false
    // without a current job.
    bool NearestPoint(Vec3& point, float& distance) const;
    // The delivery panel below "SystemManager", or null.
    DeliveryPanel* Panel() const;

    // Making a tour, in parts (the benchmark and the tests use them):
    // the candidates among `adresses` in lookup order, one per name, none that was visited;
    static std::vector<GameObject*> Candidates(const std::vector<GameObject*>& adresses,
                                               const std::vector<std::string>& visited);
    // jobs for `picked` (in the order drawn) measured from `from`: sorted by distance, nearest
    // first (stable), each with its time limit and the points of every address of its name.
    static std::vector<DeliveryClass> MakeJobs(const std::vector<GameObject*>& picked,
                                               const std::vector<GameObject*>& adresses, const Vec3& from);
    // One to min(n, 10) different candidates drawn uniformly at random, in the order drawn.
    static std::vector<GameObject*> Draw(const std::vector<GameObject*>& candidates);

    static void Describe(TypeBuilder<Delivery>& t);

private:
    void Mounting();
    void Dismounting();
    void RunTour(float dt);
    void Waiting(float dt);
    void Concluding(float dt);
    void Ridden(float dt);
    GameObject* SystemRoot();
    // The panel below "SystemManager", created from the template when missing; null without
    // either.
    DeliveryPanel* ShowPanel();
    void RemovePanel();
    void PutAtDepot();
    void OfferProfileButton();
};

}  // namespace kal
