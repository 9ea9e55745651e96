// Registration of the garage and shop components: the garage's stand, list, gate and clean-up
// volume, the shop stands, the purchase panels and the delivery notice,
// and the lettering of signs and price tags.
#pragma once

namespace kal {

void RegisterGarageComponents();

}  // namespace kal
