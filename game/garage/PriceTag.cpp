/*
 * Fills a sign once at start with the name and price of the record offered by the stand above it,
 * and leaves the sign untouched if either is missing.
 */
#include "game/garage/PriceTag.h"

#include "engine/core/GameObject.h"
#include "game/garage/GarageShared.h"
#include "game/garage/ShopVehicle.h"
#include "game/garage/SignText.h"

namespace kal {

void PriceTag::Describe(TypeBuilder<PriceTag>&) {}

std::string PriceTag::TagText(const MotorbikeData& record) {
    return record.name + "\nPreço: " + garage::FloatText(static_cast<float>(record.price));
}

void PriceTag::Start() {
    // Record reads only the index and the database, so the stand's own Start need not have run.
    const ShopVehicle* stand = gameObject->GetComponentInParent<ShopVehicle>();
    const MotorbikeData* record = stand ? stand->Record() : nullptr;
    auto* sign = GetComponent<SignText>();
    if (!record || !sign) return;
    sign->text = TagText(*record);
    sign->Redraw();
}

}  // namespace kal
