#include "game/progress/SplashManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

void SplashManager::Awake() { ClaimSharedInstance(); }

void SplashManager::LoadLevel(std::string levelName) {
    StartCoroutine("LoadSceneAsync", LoadSceneAsync(std::move(levelName)));
}

float SplashManager::FillForProgress(float fill, float progress) {
    if (static_cast<double>(progress) > 0.7) return Mathf::Clamp01(progress / 0.9f);
    return fill;
}

Routine SplashManager::LoadSceneAsync(std::string levelName) {
    // The splash shows at least until the bar reaches 0.7 from where the scene left it. The bar's
    // value is widened to double for the compare, so a bar stored at 0.7 (0.69999999 as a float)
    // still grows for one frame. A splash without a bar has nothing to show and loads at once.
    while (loadingBar && static_cast<double>(loadingBar->fillAmount()) < 0.7) {
        loadingBar->setFillAmount(loadingBar->fillAmount() + Time::deltaTime());
        co_await NextFrame{};
    }
    std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync(levelName);
    while (!load->isDone) {
        if (Image* bar = loadingBar.get()) bar->setFillAmount(FillForProgress(bar->fillAmount(), load->progress));
        co_await NextFrame{};
    }
}
