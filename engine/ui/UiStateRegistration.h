// Registers the text label and the image with a component registry. The UI module's registration
// calls it.
#pragma once

class ComponentRegistry;

void RegisterUiStateComponents(ComponentRegistry& r);
