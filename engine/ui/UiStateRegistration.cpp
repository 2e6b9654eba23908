// What scene and template files may say about text labels and images.
#include "engine/ui/UiStateRegistration.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

// Registers text labels and images by name, apart from the rest of the UI components, so a caller
// can have these two alone. Plain members are bound by pointer, and enums by a table of names.
void RegisterUiStateComponents(ComponentRegistry& r) {
    // The table covers all nine alignments; a tenth would need its own row.
    r.Add<TextLabel>("TextLabel")
        .Field("text", &TextLabel::text)
        .Field("color", &TextLabel::color)
        .Field("fontSize", &TextLabel::fontSize)
        .Enum("alignment", &TextLabel::alignment,
              {{"UpperLeft", TextAlignment::UpperLeft},
               {"UpperCenter", TextAlignment::UpperCenter},
               {"UpperRight", TextAlignment::UpperRight},
               {"MiddleLeft", TextAlignment::MiddleLeft},
               {"MiddleCenter", TextAlignment::MiddleCenter},
               {"MiddleRight", TextAlignment::MiddleRight},
               {"LowerLeft", TextAlignment::LowerLeft},
               {"LowerCenter", TextAlignment::LowerCenter},
               {"LowerRight", TextAlignment::LowerRight}});
    // The fill amount is the one entry bound through a getter and setter, so a value from a file
    // takes the same path as one set in code.
    r.Add<Image>("Image")
        .Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Enum("type", &Image::type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}})
        .Enum("fillMethod", &Image::fillMethod, {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}})
        .Property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .Field("raycastTarget", &Image::raycastTarget);
}
