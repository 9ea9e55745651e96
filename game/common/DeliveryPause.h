// How the input sources pause a running delivery tour without depending on the delivery code.
//
// The delivery panel's component (object "DeliveryPanel" below "SystemManager") implements this and
// forwards to the `pause` flag of the tour it shows. While paused the job timer stands.
#pragma once

namespace kal {

class DeliveryPause {
public:
    virtual ~DeliveryPause() = default;
    virtual void SetDeliveryPaused(bool paused) = 0;
};

}  // namespace kal
