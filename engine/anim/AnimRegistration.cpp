// What scene and template files may say about the animator.
#include "engine/anim/Animator.h"
#include "engine/scene_io/ComponentRegistry.h"

void RegisterAnimComponents(ComponentRegistry& r) {
    r.Add<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Enum("updateMode", &Animator::updateMode,
              {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
}
