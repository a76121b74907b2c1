#pragma once
// The code templates every generated Java class starts from, compiled in as
// resources of type "RT_CODE_TEMPLATE" with ids 102-105 (plain text, CR LF).
#include <string>

inline const std::string RT_CODE_TEMPLATE = "RT_CODE_TEMPLATE";

// Called by RegisterKorvexResources.
void RegisterCodeTemplates();
