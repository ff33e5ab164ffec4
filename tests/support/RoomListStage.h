#pragma once
// A stage for the room list: the server scene's stage (resources, the notification hub, a
// first scene) with helpers to fill the game list, show the room list as the hub does on
// "ROOM_COMPLETE", and read its cards and page dots by the names the screen gives them.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/services/NotificationCenter.h"
#include "engine/ui/ControlButton.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Scale9Sprite.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/NotificationNames.h"
#include "plazz/RoomLayer.h"
#include "plazz/RoomScene.h"
#include "tests/support/ServerSceneStage.h"

namespace roomlist_test {

struct RoomSpec {
    uint16_t serverID;
    uint16_t kind;
    uint8_t roomClass;
    int32_t cellScore;
    uint32_t minEnterScore;
    uint16_t port = 1;  // nothing listens there
};

class RoomListStage {
public:
    static constexpr int kMaxDots = 64;

    RoomListStage() : m_hall(std::make_unique<serverscene_test::ServerSceneStage>()) {}
    ~RoomListStage() { m_hall.reset(); }

    plat::test::Stage& stage() { return m_hall->stage(); }
    serverscene_test::ServerSceneStage& hall() { return *m_hall; }

    // The hall's hosts for the room list's missions (the stage purged the parameters).
    static void pointAt(int logonPort, int messagePort) {
        tagConnectInfo info = CParameterGlobal::DefaultConnectInfo();
        info.strLogonAddr = "127.0.0.1";
        info.nLogonPort = logonPort;
        info.strMessageAddr = "127.0.0.1";
        info.nMsgPort = messagePort;
        info.strUrlAddr = "http://127.0.0.1:1";
        info.strMsgAddr = "http://127.0.0.1:1";  // no announcement document
        CParameterGlobal::shared()->InitConnectInfo(info);
    }

    static CGameServerItem* list(const RoomSpec& spec) {
        tagGameServer record;
        std::memset(&record, 0, sizeof record);
        record.wKindID = spec.kind;
        record.wServerID = spec.serverID;
        record.wServerPort = spec.port;
        record.cbRoomClass = spec.roomClass;
        record.lCellScore = spec.cellScore;
        record.dwMinEnterScore = spec.minEnterScore;
        std::snprintf(record.szServerName, sizeof record.szServerName, "room %u", static_cast<unsigned>(spec.serverID));
        std::strcpy(record.szServerAddr, "127.0.0.1");
        CServerListData::shared()->InsertGameServer(&record);
        return CServerListData::shared()->SearchGameServer(spec.serverID);
    }
    // n normal rooms of Fight the Landlord, server IDs from first, cell scores 100, 200, ...
    static void listRooms(int n, uint16_t first = 100) {
        for (int i = 0; i < n; ++i) {
            list({static_cast<uint16_t>(first + i), 2000, 0, 100 * (i + 1), static_cast<uint32_t>(1000 * (i + 1))});
        }
    }

    // "ROOM_COMPLETE", then frames until the room list runs and its slide is over.
    RoomScene* show() {
        const plat::Scene* before = stage().running();
        plat::NotificationCenter::getInstance()->postNotification(ROOM_COMPLETE);
        stage().runUntil([this, before] { return scene() && scene() != before && !stage().inTransition(); }, 2);
        return scene() != before ? scene() : nullptr;
    }
    RoomScene* scene() const { return dynamic_cast<RoomScene*>(m_hall->stage().running()); }
    RoomLayer* layer() const { return scene() ? scene()->roomLayer() : nullptr; }

    plat::ControlButton* card(uint16_t serverID) {
        return dynamic_cast<plat::ControlButton*>(stage().byName("room_card_" + std::to_string(serverID)));
    }
    // The numbers on a card (in its cell): minimum enter score, cell score, online count.
    std::vector<std::string> numbers(uint16_t serverID) {
        std::vector<std::string> texts;
        plat::Node* shown = card(serverID);
        if (shown && shown->getParent()) {
            for (plat::Node* child : shown->getParent()->getChildren()) {
                if (auto* label = dynamic_cast<plat::LabelAtlas*>(child)) texts.push_back(label->getString());
            }
        }
        return texts;
    }
    // True when the card of the room shows the frame (its normal state).
    bool cardShows(uint16_t serverID, const char* frame) {
        plat::ControlButton* shown = card(serverID);
        plat::Scale9Sprite* background = shown ? shown->backgroundForState(plat::ControlState::Normal) : nullptr;
        return background && background->spriteFrame() &&
               background->spriteFrame() == plat::SpriteFrameCache::getInstance()->spriteFrameByName(frame);
    }
    std::vector<plat::ControlButton*> dots() {
        std::vector<plat::ControlButton*> found;
        for (int i = 0; i < kMaxDots; ++i) {
            auto* dot = dynamic_cast<plat::ControlButton*>(stage().byName("room_dot_" + std::to_string(i)));
            if (!dot) break;
            found.push_back(dot);
        }
        return found;
    }
    // Index of the one disabled (selected) dot, -1 when none or several are.
    int selectedDot() {
        int selected = -1;
        const std::vector<plat::ControlButton*> all = dots();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->isEnabled()) continue;
            if (selected != -1) return -1;
            selected = static_cast<int>(i);
        }
        return selected;
    }

    static tagGlobalUserData& user() { return *CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }

private:
    std::unique_ptr<serverscene_test::ServerSceneStage> m_hall;
};

}  // namespace roomlist_test
