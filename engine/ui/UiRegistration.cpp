// Every component of the UI module, for scene files.
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiStateRegistration.h"

void RegisterUiComponents(ComponentRegistry& r) { RegisterUiStateComponents(r); }
