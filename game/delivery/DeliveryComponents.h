// Registration of the delivery components (the job engine, its panel and views, the marker).
#pragma once

namespace kal {

void RegisterDeliveryComponents();

}  // namespace kal
