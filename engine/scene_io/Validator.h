// `timberyard validate [FILE|DIR ...]`: loads every scene, template and record file, resolves every
// reference, and prints each problem as FILE: /json/pointer: what is wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// `paths` are files or folders; none means the whole content folder. Files are told apart by
// their folder: templates/ holds templates, a record kind's folder (levels/) holds records, and
// any other file is a scene. In the content folder only scenes/, templates/ and the record
// folders are read. Uses ComponentRegistry::Default() (register every component first) and
// SceneLibrary::Default(), pointed at `contentDir`.
// Meant for the validate command: it empties the default library's template store before and after.
// Returns 0 when every file is sound, 1 when any problem was found, 2 for a path or content
// folder that does not exist.
int RunValidate(const std::vector<std::string>& paths, const std::string& contentDir, std::ostream& out);
