// Sections: description · start and frame · mounting and dismounting · the running tour ·
// tour operations · making a tour · vehicle adapters · panel and depot
#include "game/delivery/Delivery.h"

#include <algorithm>

#include "engine/audio/Sound.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Random.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"

namespace kal {

namespace {

// Without a "Touch" object in the scene the message is dropped, so callers need no check of their
// own.
void SendToTouch(const char* message) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// ---- description --------------------------------------------------------------------------

void Delivery::Describe(TypeBuilder<Delivery>& t) {
    // The strings keep the spelling of the members, odd as it is. Invoke and CancelInvoke below
    // name "DesableVehicleControll" the same way, so a rename has to change all of these together.
    t.Field("sytemManager", &Delivery::sytemManager)
        .Field("inputManager", &Delivery::inputManager)
        .Field("deliveryPanel", &Delivery::deliveryPanel)
        .Field("lastVisitedAdresses", &Delivery::lastVisitedAdresses)
        .Field("startPosition", &Delivery::startPosition)
        .Field("startRotation", &Delivery::startRotation)
        .Field("currentDelivery", &Delivery::currentDelivery)
        .Field("deliveryTime", &Delivery::deliveryTime)
        .Field("startDelivery", &Delivery::startDelivery)
        .Field("enterTrigger", &Delivery::enterTrigger)
        .Field("exitTrigger", &Delivery::exitTrigger)
        .Field("waitFinishDelivery", &Delivery::waitFinishDelivery)
        .Field("waitFinishDeliveryTime", &Delivery::waitFinishDeliveryTime)
        .Field("concludingDelivery", &Delivery::concludingDelivery)
        .Field("concludingDeliveryTime", &Delivery::concludingDeliveryTime)
        .Field("completeWaitFinishDeliveryTime", &Delivery::completeWaitFinishDeliveryTime)
        .Field("deliveryValue", &Delivery::deliveryValue)
        .Field("pause", &Delivery::pause)
        .Field("dontExitImediatly", &Delivery::dontExitImediatly)
        .Method("StartDelivery", &Delivery::StartDelivery)
        .Method("FinishDelivery", &Delivery::FinishDelivery)
        .Method("DisableDelivery", &Delivery::DisableDelivery)
        .Method("CancelDelivery", &Delivery::CancelDelivery)
        .Method("RestartDelivery", &Delivery::RestartDelivery)
        .Method("ResetPosition", &Delivery::ResetPosition)
        .Method("DesableVehicleControll", &Delivery::DesableVehicleControll);
}

// ---- start and frame -----------------------------------------------------------------------

void Delivery::Start() {
    SystemRoot();
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    lastVisitedAdresses.clear();
    // The pose at start is the depot: PutAtDepot brings the vehicle back to exactly this position
    // and rotation.
    startPosition = transform->Position();
    startRotation = transform->Rotation();
    // Starts out as dismounted, so that Dismounting does nothing until Mounting has run once.
    exitTrigger = true;
}

// Mounting and dismounting are settled first, so a tour started by a mount already runs in the
// same frame. A running tour is stepped whether or not anyone rides, since startDelivery outlives
// a dismount; button 8 is read only while no tour runs.
void Delivery::Update() {
    const float dt = Time::deltaTime;
    Mounting();
    Dismounting();
    if (startDelivery) RunTour(dt);
    else if (enterTrigger) Ridden(dt);
}

// ---- mounting and dismounting ----------------------------------------------------------------

void Delivery::Mounting() {
    // enterTrigger and exitTrigger make the steps below run once per mount instead of once per
    // frame. An object without a vehicle has no state, which equals neither 1 nor 0, so it neither
    // mounts nor dismounts.
    if (enterTrigger || GetCurrentVehicleState() != 1) return;
    // The tour was completed while no panel was up, for example when the rider got off during the
    // hand-over wait. The statement is shown now, and no new tour starts on this mount.
    if (statementPending) {
        statementPending = false;
        if (DeliveryPanel* panel = ShowPanel()) panel->SetDeliveryFinishPanel();
    } else if (!startDelivery) {
        StartDelivery();
    }
    // After a dismount the tour went on: only the panel comes back.
    if (!Panel())
        if (DeliveryPanel* panel = ShowPanel()) panel->SetDeliveryAdressPanel();
    enterTrigger = true;
    exitTrigger = false;
    SendToTouch("ShowButton9");
    if (Database::data.showButton9Count < 0.5f) SendToTouch("ShowButton1");
}

// Takes the panel and button 9 away but leaves startDelivery alone, so the clock of a running tour
// keeps counting while the player is on foot.
void Delivery::Dismounting() {
    if (exitTrigger || GetCurrentVehicleState() != 0) return;
    RemovePanel();
    enterTrigger = false;
    exitTrigger = true;
    SendToTouch("HideButton9");
}

// ---- the running tour ------------------------------------------------------------------------

void Delivery::RunTour(float dt) {
    // The clock stands during the hand-over wait, during the pause between jobs and while paused,
    // so a hand-over begun in time cannot run out halfway. The pause flag stops only this clock:
    // Waiting and Concluding go on.
    if (deliveryTime > 0 && !waitFinishDelivery && !concludingDelivery && !pause) deliveryTime -= dt;
    if (deliveryTime <= 0) {
        // Time is up: a rider gets the statement, while a vehicle left standing goes back to its
        // depot without one.
        if (GetCurrentVehicleState() == 1) FinishDelivery();
        else DisableDelivery();
        return;
    }

    const InputManager* in = inputManager.Get();
    // The two flags keep a second press from starting another hand-over, and with it another
    // delayed control cut, while one is in progress.
    if (in && in->button9Down && !waitFinishDelivery && !concludingDelivery)
        if (const DeliveryClass* job = CurrentJob(); job && job->adress) {
            const std::string name = job->adress->name;
            const Vec3 here = transform->Position();
            // Looked up by tag only on a request, never on ordinary frames.
            for (GameObject* a : GameObject::FindGameObjectsWithTag("Adress"))
                if (a->name == name && glm::length(a->transform.Position() - here) <= kHandOverReach) {
                    waitFinishDelivery = true;
                    Invoke("DesableVehicleControll", kControlCut);
                    SendToTouch("SaveButton9Transparence");
                    break;
                }
        }

    // Plain ifs, not a chain: a request made above starts its wait in this frame, and a wait that
    // ends here starts the pause in the same frame.
    if (waitFinishDelivery) Waiting(dt);
    if (concludingDelivery) Concluding(dt);
}

// Counts the hand-over time only while the vehicle stands. Rolling before kControlBack is reached
// merely holds the count, as the control may still be cut; rolling after it drops the request.
void Delivery::Waiting(float dt) {
    const float v = GetCurrentVehicleVelocity();
    if (v > -kStandingSpeed && v < kStandingSpeed) {
        // The control comes back at kControlBack, before the wait is complete, which is what lets
        // the rider drive off and give up.
        if (waitFinishDeliveryTime < completeWaitFinishDeliveryTime) {
            waitFinishDeliveryTime += dt;
            if (waitFinishDeliveryTime >= kControlBack) SetCurrentVehicleControl(true);
            return;
        }
        if (!CurrentJob()) {
            waitFinishDelivery = false;
            return;
        }
        DeliveryClass& job = deliveries[static_cast<size_t>(currentDelivery)];
        // Only a completed hand-over sets the value and marks the address as visited. A job whose
        // time runs out does neither, so its address can be drawn again.
        job.value = deliveryValue;
        sound::Play("DeliveryChime");
        if (job.adress) lastVisitedAdresses.push_back(job.adress->name);
        waitFinishDelivery = false;
        waitFinishDeliveryTime = 0;
        // With three jobs, indexes 0 and 1 lead to the pause before the next job, and index 2 ends
        // the tour.
        if (currentDelivery + 1 < static_cast<int>(deliveries.size())) concludingDelivery = true;
        else FinishDelivery();
    } else if (waitFinishDeliveryTime >= kControlBack) {
        // Driving off after the control came back gives the request up.
        waitFinishDelivery = false;
        waitFinishDeliveryTime = 0;
    }
}

// Lets kConcludePause pass after a hand-over, then moves on to the next job. The tour clock stands
// meanwhile.
void Delivery::Concluding(float dt) {
    if (concludingDeliveryTime < kConcludePause) {
        concludingDeliveryTime += dt;
        return;
    }
    concludingDeliveryTime = 0;
    concludingDelivery = false;
    // Guards the index below: currentDelivery must stay inside deliveries.
    if (currentDelivery + 1 >= static_cast<int>(deliveries.size())) return;
    ++currentDelivery;
    // The next job's clock starts only now.
    deliveryTime = deliveries[static_cast<size_t>(currentDelivery)].time;
}

// Handles button 8 while no tour runs. Presses are ignored until kExitGuard seconds have been
// counted, and a press that gets through starts the count again.
void Delivery::Ridden(float dt) {
    if (dontExitImediatly < kExitGuard) dontExitImediatly += dt;
    const InputManager* in = inputManager.Get();
    if (!in || !in->button8Down || dontExitImediatly < kExitGuard) return;
    // With a finished tour on the statement, button 8 belongs to the statement.
    if (deliveries.empty()) CancelDelivery();
    dontExitImediatly = 0;
}

// ---- tour operations -------------------------------------------------------------------------

void Delivery::FinishDelivery() {
    startDelivery = false;
    // Without a panel the statement has nowhere to appear, so it is kept for Mounting to show.
    if (DeliveryPanel* panel = Panel()) panel->SetDeliveryFinishPanel();
    else statementPending = true;
}

// Ends a tour whose time ran out with nobody riding. The job list stays as it is and the panel is
// not touched.
void Delivery::DisableDelivery() {
    startDelivery = false;
    PutAtDepot();
    OfferProfileButton();
}

void Delivery::CancelDelivery() {
    startDelivery = false;
    statementPending = false;
    // The dismount is asked for before the move to the depot. The move happens even if the vehicle
    // refuses, and then takes the rider along.
    SetCurrentVehicleState(0);
    PutAtDepot();
    RemovePanel();
    if (GameObject::Find("Touch")) {
        OfferProfileButton();
        SendToTouch("HideButton8");
    }
    // The vehicle refuses a dismount while it moves or flies: the rider stays on. The statement
    // had cut the control; without the panel nothing would give it back.
    if (GetCurrentVehicleState() == 1) SetCurrentVehicleControl(true);
}

// The vehicle must be at the depot first, because StartDelivery measures distances and job times
// from where it stands. Addresses already delivered to stay excluded.
void Delivery::RestartDelivery() {
    PutAtDepot();
    StartDelivery();
}

void Delivery::ResetPosition() { PutAtDepot(); }

void Delivery::DesableVehicleControll() { SetCurrentVehicleControl(false); }

// Does nothing unless the touch controls exist and the player has money. The flag in the database
// records that the button has been offered.
void Delivery::OfferProfileButton() {
    if (!GameObject::Find("Touch") || Database::data.money <= 0) return;
    Database::data.showButton2 = true;
    SendToTouch("ShowButton2");
}

// ---- making a tour ---------------------------------------------------------------------------

std::vector<GameObject*> Delivery::Candidates(const std::vector<GameObject*>& adresses,
                                              const std::vector<std::string>& visited) {
    std::vector<GameObject*> out;
    for (GameObject* a : adresses) {
        // Gives one object per address name, the first in the list, leaving out visited names. For
        // objects named A, A, B with B visited, the result is the first A alone.
        if (Contains(visited, a->name)) continue;
        if (std::any_of(out.begin(), out.end(), [&](const GameObject* c) { return c->name == a->name; })) continue;
        out.push_back(a);
    }
    return out;
}

std::vector<GameObject*> Delivery::Draw(const std::vector<GameObject*>& candidates) {
    const int count = static_cast<int>(candidates.size());
    // The upper bound of Range is exclusive, hence the + 1. The number of jobs never exceeds the
    // number of candidates; otherwise the loop below, which rejects repeats, could not end. There
    // must be at least one candidate, which StartDelivery checks before it calls this.
    const int n = Random::Range(1, std::min(count, kMaxJobs) + 1);
    std::vector<int> drawn;
    while (static_cast<int>(drawn.size()) < n) {
        const int i = Random::Range(0, count);
        if (std::find(drawn.begin(), drawn.end(), i) == drawn.end()) drawn.push_back(i);
    }
    std::vector<GameObject*> picked;
    for (int i : drawn) picked.push_back(candidates[static_cast<size_t>(i)]);
    return picked;
}

std::vector<DeliveryClass> Delivery::MakeJobs(const std::vector<GameObject*>& picked,
                                              const std::vector<GameObject*>& adresses, const Vec3& from) {
    std::vector<DeliveryClass> jobs;
    jobs.reserve(picked.size());
    for (GameObject* a : picked) {
        DeliveryClass job;
        job.adress = a;
        // This distance is the straight line from the start of the tour and serves for sorting;
        // the job's time comes from the leg driven to it.
        job.distance = glm::length(a->transform.Position() - from);
        for (GameObject* other : adresses)
            if (other->name == a->name) job.points.push_back(other->transform.Position());
        jobs.push_back(std::move(job));
    }
    // Nearest to the start comes first, which need not be the shortest route. The times below
    // depend on this order, so they are set after sorting.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const DeliveryClass& a, const DeliveryClass& b) { return a.distance < b.distance; });
    // The first leg runs from the start, each later one from the previous address. Addresses 40
    // and 100 units out in the same direction give legs of 40 and 60; in opposite directions the
    // second leg is 140. Short legs are raised to kMinJobTime.
    for (size_t i = 0; i < jobs.size(); ++i) {
        const float leg =
            i == 0 ? jobs[i].distance
                   : glm::length(jobs[i].adress->transform.Position() - jobs[i - 1].adress->transform.Position());
        jobs[i].time = std::max(kSecondsPerUnit * leg, kMinJobTime);
    }
    return jobs;
}

// Draws a new tour and hands the control to the rider. It replaces whatever hand-over was going
// on, so the wait and pause states are cleared before the jobs are made.
void Delivery::StartDelivery() {
    const std::vector<GameObject*> adresses = GameObject::FindGameObjectsWithTag("Adress");
    std::vector<GameObject*> candidates = Candidates(adresses, lastVisitedAdresses);
    if (candidates.empty()) {
        // Every address has been delivered to: the city starts over.
        lastVisitedAdresses = {};
        candidates = Candidates(adresses, lastVisitedAdresses);
    }
    waitFinishDelivery = false;
    waitFinishDeliveryTime = 0;
    concludingDelivery = false;
    concludingDeliveryTime = 0;
    // A control cut still scheduled from an earlier hand-over would otherwise take the control
    // away in the new tour.
    CancelInvoke("DesableVehicleControll");
    // Still empty after the reset means that no object is tagged "Adress". No tour starts: the
    // panel is shown with the control cut, and the empty job list is what lets button 8 cancel in
    // Ridden.
    if (candidates.empty()) {
        deliveries.clear();
        if (DeliveryPanel* panel = ShowPanel()) panel->SetDeliveryAdressPanel();
        SetCurrentVehicleControl(false);
        return;
    }
    deliveries = MakeJobs(Draw(candidates), adresses, transform->Position());
    currentDelivery = 0;
    deliveryTime = deliveries.front().time;
    if (DeliveryPanel* panel = ShowPanel()) panel->SetDeliveryAdressPanel();
    SetCurrentVehicleControl(true);
    startDelivery = true;
}

// Null when the index lies outside the list, as with an empty tour. The pointer refers into
// deliveries and is valid only until that list changes.
const DeliveryClass* Delivery::CurrentJob() const {
    if (currentDelivery < 0 || currentDelivery >= static_cast<int>(deliveries.size())) return nullptr;
    return &deliveries[static_cast<size_t>(currentDelivery)];
}

// Gives the closest of the current job's points, as they were when the tour was made. If there are
// none, the address object's present position is used. When it returns false, point and distance
// are left unchanged.
bool Delivery::NearestPoint(Vec3& point, float& distance) const {
    const DeliveryClass* job = CurrentJob();
    if (!job) return false;
    const Vec3 here = transform->Position();
    bool found = false;
    auto consider = [&](const Vec3& p) {
        const float d = glm::length(p - here);
        if (!found || d < distance) point = p, distance = d, found = true;
    };
    for (const Vec3& p : job->points) consider(p);
    if (!found && job->adress) consider(job->adress->transform.Position());
    return found;
}

// ---- vehicle adapters ------------------------------------------------------------------------

std::optional<int> Delivery::GetCurrentVehicleState() const {
    // No vehicle gives no value rather than 0, so that it is not mistaken for a parked one.
    if (const Vehicle* v = Vehicle::Of(gameObject)) return v->State();
    return std::nullopt;
}

float Delivery::GetCurrentVehicleVelocity() const {
    const Vehicle* v = Vehicle::Of(gameObject);
    return v ? v->ForwardVelocity() : 0.0f;
}

void Delivery::SetCurrentVehicleControl(bool control) {
    if (Vehicle* v = Vehicle::Of(gameObject)) v->SetControl(control);
}

void Delivery::SetCurrentVehicleState(int state) {
    Vehicle* v = Vehicle::Of(gameObject);
    if (!v) return;
    // Values other than 0 and 1 are ignored. State 0 is a request the vehicle may refuse, so
    // callers have to read the state again.
    if (state == 1) v->SetState1();
    else if (state == 0) v->SetState0();
}

// ---- panel and depot -------------------------------------------------------------------------

GameObject* Delivery::SystemRoot() {
    // Looked up again on each call for as long as the reference is empty.
    if (!sytemManager) sytemManager = GameObject::Find("SystemManager");
    return sytemManager.Get();
}

// Only looks: it neither searches for the root nor creates a panel, so null also means that none
// is showing.
DeliveryPanel* Delivery::Panel() const {
    GameObject* root = sytemManager.Get();
    Transform* t = root ? root->transform.Find("DeliveryPanel") : nullptr;
    return t ? t->gameObject->GetComponent<DeliveryPanel>() : nullptr;
}

// Reuses the panel below the system root or creates it, and ties it to this delivery. The result
// is null if the root, the template or the panel component is missing.
DeliveryPanel* Delivery::ShowPanel() {
    GameObject* root = SystemRoot();
    if (!root) return nullptr;
    GameObject* go = nullptr;
    if (Transform* t = root->transform.Find("DeliveryPanel")) go = t->gameObject;
    if (!go) {
        // The template referenced by the field comes first, then the one found by the field's
        // name, and "DeliveryPanel" if that name is empty.
        const Template* t = deliveryPanel.get;
        if (!t && gameObject->world->GetAssets())
            t = gameObject->world->GetAssets()->FindTemplate(deliveryPanel.name.empty() ? "DeliveryPanel"
                                                                                        : deliveryPanel.name);
        if (!t) return nullptr;
        go = gameObject->world->Instantiate(*t, &root->transform);
        if (!go) return nullptr;
        // Panel and RemovePanel find the object by this name, whatever the template is called.
        go->name = "DeliveryPanel";
    }
    auto* panel = go->GetComponent<DeliveryPanel>();
    if (panel) panel->delivery = this;
    return panel;
}

void Delivery::RemovePanel() {
    GameObject* root = SystemRoot();
    if (Transform* t = root ? root->transform.Find("DeliveryPanel") : nullptr) Destroy(t->gameObject);
}

void Delivery::PutAtDepot() {
    // Stops the body before the move, or it would carry its old speed and spin away from the
    // depot.
    if (auto* rb = GetComponent<Rigidbody>()) {
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
    }
    transform->SetPositionAndRotation(startPosition, startRotation);
}

}  // namespace kal
