#pragma once
// Puts the core of the engine back to its start state between tests: the director (scenes
// exited and cleaned up, fresh scheduler and action manager, no GL view), the shared GL view,
// the GL and texture-option records, the delegate counters, and the touch and keypad
// dispatchers. Services with state of their own (notifications, caches, audio, settings,
// files) have their own reset().
namespace plat {

void resetEngineCore();

}  // namespace plat
