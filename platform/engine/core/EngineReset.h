#pragma once
// Puts the core of the engine back to its start state between tests: the director (scenes
// exited and cleaned up, fresh scheduler and action manager, no GL view), the shared GL view,
// the GL and texture-option records, the delegate counters, the touch and keypad dispatchers
// and the surface's touches. Services with state of their own (notifications, caches, audio,
// settings, files) have their own reset().
namespace plat {

void resetEngineCore();

}  // namespace plat
