#pragma once
// Every action of the engine core in one include.
#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
