// Every component of the UI module, for scene files, and the picture assets they name.
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiStateRegistration.h"

// Ties the UI components to the names scene files use for them, each Add naming a type and the
// chained calls naming its members. Text labels and images are delegated to
// RegisterUiStateComponents, and picture assets are registered at the end. The strings are
// separate from the C++ identifiers, so renaming a member leaves the file format alone, while
// changing a string does not.
void RegisterUiComponents(ComponentRegistry& r) {
    RegisterUiStateComponents(r);
    r.Add<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    r.Add<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    // Both modes are listed as pairs of text and enumerator, so a new enumerator needs a row here
    // before a file can name it.
    r.Add<CanvasScaler>("CanvasScaler")
        .Enum("uiScaleMode", &CanvasScaler::uiScaleMode,
              {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
               {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}})
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Enum("screenMatchMode", &CanvasScaler::screenMatchMode,
              {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
               {"Expand", ScreenMatchMode::Expand},
               {"Shrink", ScreenMatchMode::Shrink}})
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    // The enabled state belongs to the Component base and goes through its getter and setter, not
    // straight into a member as the other two do.
    r.Add<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Property("enabled", &Component::enabled, &Component::setEnabled);
    r.Add<EventSystem>("EventSystem").Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
    r.Add<Shadow>("Shadow").Field("effectColor", &Shadow::effectColor).Field("effectDistance", &Shadow::effectDistance);
    RegisterPictureAssets();
}
