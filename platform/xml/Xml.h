#pragma once
// The game's XML documents (property lists). The XML library stays behind this header: game
// code names its types through the aliases below.

#include <pugixml.hpp>

using XmlDocument = pugi::xml_document;
using XmlNode = pugi::xml_node;
