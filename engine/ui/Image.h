// Image: a picture on the canvas, tinted by a colour. A filled image shows only the part of the
// picture given by its fill amount (a loading bar grows this way).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };  // a filled image grows from the left / from the bottom

class Image : public ComponentBase<Image> {
public:
    std::string sprite;  // picture asset name; empty shows a plain rectangle of `color`
    Color color = Color::white();
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;  // takes presses (a see-through image still does: a touch blocker)

    float fillAmount() const { return fillAmount_; }
    // Kept within [0, 1] whatever is written, so a bar never over- or under-fills.
    void setFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};
