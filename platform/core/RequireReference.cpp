/*
 * Logs the single error line for a missing reference, with "?" as the path when the component has
 * no object.
 */
#include "platform/core/RequireReference.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"

namespace require_detail {

void ReportMissing(const Component& component, std::string_view field) {
  const Widget* w = component.widget();
  Log::Error("{}: object \"{}\" has no {} (the scene must supply it)", component.TypeName(),
             w ? w->Path() : std::string("?"), field);
}

}  // namespace require_detail
