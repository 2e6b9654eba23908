// The capture tool: registration, the pause key, the two capture routines and where they write.
#include "game/scenery/HiResScreenShots.h"

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SharedInstance.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "game/GameEvents.h"

Ref<HiResScreenShots> HiResScreenShots::Instance;

namespace {
constexpr const char* kCounterKey = "Screenshot";

void HideByName(const char* name) {
    if (GameObject* g = GameObject::Find(name)) g->SetActive(false);
}

// The whole screen as this frame drew it.
Texture2D ReadScreen() {
    Texture2D image(Input::screenWidth(), Input::screenHeight());
    image.ReadPixels(0, 0, image.width(), image.height(), 0, 0);
    image.Apply();
    return image;
}

// Writes one capture. Without a window nothing was drawn, so rather than a black picture the
// developer gets one warning naming the file; a failed write is one warning with its cause.
bool WriteCapture(const std::string& path, const std::vector<uint8_t>& bytes, const char* kind) {
    if (!RenderSystem::Active()) {
        Debug::LogWarning(path + ": not written: this run has no window, so there is no drawn screen to capture");
        return false;
    }
    // The level images' folder is made on the first capture; only a regular file is replaced.
    AtomicWriteOptions how;
    how.createFolder = true;
    how.onlyOverRegularFile = true;
    FileStatus st = WriteFileAtomically(path, bytes, how);
    if (!st) {
        Debug::LogWarning(st.error);
        return false;
    }
    Trace::Emit(GameEvents::kCapture, {{"kind", kind}, {"path", path}});
    return true;
}

bool HaveScreen() { return RenderSystem::Active() != nullptr; }
}  // namespace

std::string HiResScreenShots::LevelImagePath() {
    return DataFolder::Path() + "/Resources/Level Images/" + SceneManager::activeSceneName() + "_Frame.png";
}

std::string HiResScreenShots::NumberedCapturePath(int n) {
    // No separator after the data folder: the file lands beside it, its name led by the folder's.
    return DataFolder::Path() + SceneManager::activeSceneName() + "_" + std::to_string(n) + "_" +
           std::to_string(Input::screenWidth()) + "X" + std::to_string(Input::screenHeight()) + ".png";
}

void HiResScreenShots::Awake() {
    if (!ClaimInstanceSlot(Instance, *this)) return;
    if (!transform()->parent()) DontDestroyOnLoad(gameObject());
}

void HiResScreenShots::Update() {
    if (Instance.get() != this) return;  // a newcomer on its way out
    if (Input::GetKeyDown("space")) Time::setTimeScale(Time::timeScale() == 0.0f ? 1.0f : 0.0f);
}

void HiResScreenShots::LateUpdate() {
    if (Instance.get() != this) return;
    if (Input::GetKeyDown("t")) StartCoroutine("captureScreenshot", captureScreenshot());
    else if (Input::GetKeyDown("s")) StartCoroutine("captureScreenshotStore", captureScreenshotStore());
    else return;
    // Raised after the routine's first step, which has already run inside the start call.
    screenshotCount += 1;
}

Routine HiResScreenShots::captureScreenshot() {
    // Hidden for good: a level image shows the scene alone.
    HideByName("Canvas Tutorial");
    HideByName("Background");
    Debug::LogWarning("starting to take screenshot LEVELS");
    // The first end of frame is that of the frame that asked, drawn with the canvas still on
    // the way out; the next one is drawn without it.
    co_await EndOfFrame{};
    co_await EndOfFrame{};
    const std::string path = LevelImagePath();
    Texture2D image = ReadScreen();
    if (!WriteCapture(path, HaveScreen() ? image.EncodeToPNG() : std::vector<uint8_t>{}, "level")) co_return;
    Debug::Log("screenshot done");
}

Routine HiResScreenShots::captureScreenshotStore() {
    const int stored = Preferences::GetInt(kCounterKey, 0);
    screenshotCount = stored + 1;
    Preferences::SetInt(kCounterKey, stored + 1);
    Debug::Log("starting to take screenshot");
    co_await EndOfFrame{};
    // The late tick has raised the count once more since the first step: the stored counter + 1.
    const std::string path = NumberedCapturePath(screenshotCount);
    Texture2D image(Input::screenWidth(), Input::screenHeight());
    Debug::Log(image.formatName());
    image.ReadPixels(0, 0, image.width(), image.height(), 0, 0);
    image.Apply();
    if (!WriteCapture(path, HaveScreen() ? image.EncodeToJPG() : std::vector<uint8_t>{}, "numbered")) co_return;
    Debug::Log("screenshot store done");
}
