// Registers the particle systems and the camera rig's components (VirtualCamera, Transposer,
// CameraRig) with a component registry. The render module's registration calls it.
#pragma once

class ComponentRegistry;

void RegisterEffectsComponents(ComponentRegistry& r);
