#pragma once
// Gives back every reference of the game-frame kernel and the room connection (process
// singletons), after detaching the connection's sinks.
#include "room/ClientKernel.h"
#include "room/ServerItem.h"

namespace testsupport {

inline void destroyRoomSingletons() {
    if (IServerItem* item = IServerItem::get()) {
        item->SetServerItemSink(nullptr);
        item->SetStringMessageSink(nullptr);
    }
    while (IClientKernel::get()) IClientKernel::destory();
    while (IServerItem::get()) IServerItem::destory();
}

}  // namespace testsupport
