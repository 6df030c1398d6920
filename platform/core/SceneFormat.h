#pragma once
// Reading and writing scene and template files (see docs/scenes.md for the format).
//
// A load builds every object first, then resolves the references between them; any error
// (invalid JSON, an unknown component type or field, a value of the wrong kind, a reference
// or template that points nowhere) fails the whole load with the file and JSON path, and
// nothing it built is left behind.

#include "platform/core/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class Engine;
class Scene;
class Widget;

/// Parses JSON text, turning a syntax error into a LoadError naming the file. Text over
/// ParseLimits::maxDocumentBytes or nested deeper than ParseLimits::maxDepth is refused the
/// same way.
nlohmann::json ParseJsonFile(const std::string& text, const std::string& file);

/// Builds the root objects of a scene document {"settings": {...}, "objects": [...]} into
/// `scene` (which does not run). Returns the roots; throws LoadError.
std::vector<Widget*> BuildSceneObjects(const nlohmann::json& doc, const std::string& file, Scene& scene);
/// Builds a template document (one object) into `scene`. Throws LoadError.
Widget* BuildTemplateObject(const nlohmann::json& doc, const std::string& file, Scene& scene);

/// Copies an object tree into `scene` (not woken) and remaps references into the copy.
Widget* CloneTree(const Widget& original, Scene* scene, CloneMap& map);

/// Writes objects back as a scene document; references are written as paths.
nlohmann::json WriteSceneObjects(const std::vector<Widget*>& roots);
