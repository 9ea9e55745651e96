// The price tag beside a shop stand's vehicle: on a child of the stand, it writes the offered
// vehicle's name and its price, as the purchase panel shows the price, into the SignText on its
// own object when it starts.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace kal {

struct MotorbikeData;

class PriceTag : public Component {
    KAL_COMPONENT(PriceTag)
public:
    void Start() override;

    // The tag's lines for a stock record: the name, then "Preço: " and the price.
    static std::string TagText(const MotorbikeData& record);

    static void Describe(TypeBuilder<PriceTag>& t);
};

}  // namespace kal
