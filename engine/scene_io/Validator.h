// `timberyard validate [FILE|DIR ...]`: loads every scene, template and record file, resolves every
// reference, and prints each problem as FILE: /json/pointer: what is wrong.
//
// Beyond the format, a program may teach the validator checks of meaning (a level that cannot be
// won, a gate off the track): a scene check sees each scene as built, never awake, and reports
// with the pointer of the object or field at fault. Asset kinds stored as files teach it how to
// tell a malformed file (AddAssetFileCheck), so pictures, materials and sounds are read too.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene_io/AssetChecks.h"
#include "engine/scene_io/ComponentRegistry.h"

// One scene file as a check sees it.
class BuiltSceneFile {
public:
    BuiltSceneFile(std::string file, const Json& doc, std::vector<GameObject*> roots,
                   const std::unordered_map<const GameObject*, std::string>& pointers,
                   std::function<void(const std::string& pointer, const std::string& what)> report)
        : file_(std::move(file)), doc_(doc), roots_(std::move(roots)), pointers_(pointers), report_(std::move(report)) {}

    const std::string& file() const { return file_; }
    const Json& doc() const { return doc_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // The pointer of the object in the file; for a part a template copy brought along, the
    // pointer of that copy (the nearest object the file writes).
    std::string PointerOf(const GameObject* object) const;
    // The pointer of FIELD of the component of TYPE on OBJECT when the file writes it there, else
    // the component's own entry, else the object's pointer.
    std::string PointerOf(const GameObject* object, const std::string& type, const std::string& field) const;
    void Report(const std::string& pointer, const std::string& what) const { report_(pointer, what); }

private:
    std::string file_;
    const Json& doc_;
    std::vector<GameObject*> roots_;
    const std::unordered_map<const GameObject*, std::string>& pointers_;
    std::function<void(const std::string&, const std::string&)> report_;
};

using SceneCheck = std::function<void(const BuiltSceneFile&)>;
// Adds a check of meaning run on every scene the validator reads (registration time); a check
// added again under the same name replaces the first.
void AddSceneCheck(const std::string& name, SceneCheck check);

// `paths` are files or folders; none means the whole content folder. Files are told apart by
// their folder: templates/ holds templates, a record kind's folder (levels/) holds records, an
// asset kind's folder (materials/, pictures/, sounds/) holds assets, and any other file is a
// scene. In the content folder only those folders are read. A file inside a content folder (one
// holding scenes/ or templates/) is checked against that folder, not against `contentDir`, so a
// copied content folder is judged on its own. Uses ComponentRegistry::Default() (register
// every component first) and SceneLibrary::Default().
// Meant for the validate command: it empties the default library's template store before and after.
// Returns 0 when every file is sound, 1 when any problem was found, 2 for a path or content
// folder that does not exist.
int RunValidate(const std::vector<std::string>& paths, const std::string& contentDir, std::ostream& out);
