#pragma once
// The update configuration's JSON answer: a root object with a member "Status" (its value is
// not looked at) and a non-empty array "Data" whose first element, an object, carries the
// connect information. Outside input: any body is safe to give.
#include <string>

#include "plaza_services/ParameterGlobal.h"

// Fills info from the first element of "Data" (exchange switch 1) and returns true when the
// body is usable; false, info untouched, otherwise. A member missing or of another type
// leaves its field empty (text) or 0 (number).
bool parseUpdateConfig(const std::string& body, tagConnectInfo& info);
