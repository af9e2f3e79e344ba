/*
 * Gives the disabled looks their half-opaque grey; with false the colour stays at its default
 * white.
 */
#include "input/ButtonEffects.h"

namespace Trelvo::Gaming::Engine {

ButtonChildEffect::ButtonChildEffect(bool disabled) : isDisable(disabled) {
    if (disabled) Color = ButtonEffects::kDisabledColor;
}

ButtonEffects::ButtonEffects(bool disabled) : isDisable(disabled) {
    if (disabled) Color = kDisabledColor;
}

}  // namespace Trelvo::Gaming::Engine
