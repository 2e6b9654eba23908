/*
 * Stores the fill fraction clamped to 0..1; NaN becomes 0.
 */
#include "engine/ui/Image.h"

#include <cmath>

void Image::setFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }
