#pragma once
// Puts the services' singletons back to their start state between tests: notification
// observers and post log, touch and keypad delegates, the keyboard focus, animation, frame and texture caches, the
// audio recorder. File locations (resource root, search paths, writable path, the settings
// file) are configuration and stay unless `includeFiles` is set (then the settings store forgets
// its values and follows the writable path again). Main loop thread only.
namespace plat {

void resetEngineServices(bool includeFiles = false);

// A reset of a service that lives in a library above this one (the HTTP client); run first,
// in the order added, by every resetEngineServices.
void addServiceReset(void (*reset)());

}  // namespace plat
