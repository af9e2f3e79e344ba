/*
 * Keeps no visibility flag: the banner's scale is the state, set to zero at construction, written
 * by ShowAlert and read by isShown.
 */
#include "ui/DataAlert.h"

#include "engine/ui/Node.h"

DataAlert::DataAlert(engine::ui::Node& trans) : _trans(trans), AlertTxt(trans.Require("AlertTxt")) {
    _trans.localScale = engine::Vec3::zero();
}

DataAlert::~DataAlert() = default;

void DataAlert::ShowAlert(bool show) {
    _trans.localScale = show ? engine::Vec3::one() : engine::Vec3::zero();
}

bool DataAlert::isShown() const {
    return !engine::ui::IsZeroScale(_trans.localScale);
}
