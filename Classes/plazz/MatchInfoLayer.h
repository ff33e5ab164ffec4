#pragma once
// MatchInfoLayer: the ranking panel of a match room. A dark layer that takes every touch below
// it, the ranking background with the match number, eleven rows of rank, player number and
// amount in a scroll view, and a confirm button that closes it.
//
// setRoomServerId starts the fetch of the room's ranking (a JSON array, see the source) on a
// thread of its own; the per-frame update takes the text on the main loop thread and fills the
// rows. The player's own rows are red. Until the rows are filled the loading overlay shows (it
// ends by itself after 10 s, so a failed fetch or a document that is not an array leaves the
// panel empty). Closing the panel hides the overlay and drops a fetch still running: its text
// never reaches the closed panel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "util/JScppManager.h"

namespace plat {
class LabelAtlas;
class Menu;
class ScrollView;
}  // namespace plat

// The frame file of the match button's and the ranking panel's pictures.
constexpr const char* kMatchFrames = "vm_plaza/plist/pub_modeLayer_userInfo_room.plist";

class MatchInfoLayer : public plat::LayerColor {
public:
    static constexpr int kRowCount = 11;
    static constexpr float kRowHeight = 25;

    // One row of the ranking as the document gives it.
    struct RankRow {
        long long id = 0;
        std::string userNumber;
        double amount = 0;
        long long batchID = 0;
    };

    static MatchInfoLayer* create();
    ~MatchInfoLayer() override;
    const char* className() const override { return "MatchInfoLayer"; }
    bool init() override;

    // Keeps the id and fetches the room's ranking for the player.
    void setRoomServerId(int serverID);
    int roomServerId() const { return m_nServerId; }
    // The confirm button: closes the panel.
    void onBtnClick(plat::Ref* sender);

    void update(float dt) override;
    bool onTouchBegan(plat::Touch* touch) override;

    // The address fetched for the room ("" before setRoomServerId).
    const std::string& fetchAddress() const { return m_strAddress; }
    plat::Node* container() const { return m_pContainer; }
    plat::LabelAtlas* matchNumber() const { return m_pMatchNumber; }
    plat::ScrollView* rows() const { return m_pScrollView; }
    plat::Menu* menu() const { return m_pMenu; }

    // The rows of a ranking document; false when the text is not a JSON array of objects with
    // those members. Any thread.
    static bool parseRanking(const std::string& text, std::vector<RankRow>& rows);

private:
    MatchInfoLayer() = default;
    void fill(const std::vector<RankRow>& rows);

    int m_nServerId = 0;
    std::string m_strAddress;
    CJScppFetch m_fetch;
    plat::Node* m_pContainer = nullptr;         // child
    plat::LabelAtlas* m_pMatchNumber = nullptr;  // in the container
    plat::ScrollView* m_pScrollView = nullptr;   // in the container
    plat::Menu* m_pMenu = nullptr;               // in the container
};
