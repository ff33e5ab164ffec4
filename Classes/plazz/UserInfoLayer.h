#pragma once
// UserInfoLayer: the player's information panel of the mode screen: the hall background, the
// head picture (a button opening the account web page), the player's number, score and bank
// score, and a refresh button that asks the logon server for the current scores. The amounts
// follow the user record through "USER_SCORE" and the names through "USER_INFO".
// Main loop thread only; the score refresh connects in the background and its connect errors
// are only logged.
//
// Stable names for drivers: kRefreshButtonName, kHeadButtonName, and the labels
// kAccountLabelName, kGameIDLabelName, kScoreLabelName, kInsureLabelName.
#include <string>

#include "engine/core/Layer.h"
#include "plaza_services/GPLoginMission.h"

namespace plat {
class LabelTTF;
}

class UserInfoLayer : public plat::Layer, public IGPLoginMissionSink {
public:
    static constexpr int kRefreshTag = 1;
    static constexpr int kHeadTag = 9;
    // A child of this tag stops new refresh animations.
    static constexpr int kRefreshBusyTag = 5;
    static constexpr const char* kFrames = "vm_plaza/plist/userInfo.plist";
    static constexpr const char* kAnimationFrames = "vm_plaza/animation/anim_user_info.plist";
    static constexpr const char* kRoomFrames = "vm_plaza/plist/pub_modeLayer_userInfo_room.plist";
    static constexpr const char* kRefreshButtonName = "userinfo_refresh";
    static constexpr const char* kHeadButtonName = "userinfo_head";
    static constexpr const char* kAccountLabelName = "userinfo_account";
    static constexpr const char* kGameIDLabelName = "userinfo_gameid";
    static constexpr const char* kScoreLabelName = "userinfo_score";
    static constexpr const char* kInsureLabelName = "userinfo_insure";

    static UserInfoLayer* create();
    UserInfoLayer();
    ~UserInfoLayer() override;
    const char* className() const override { return "UserInfoLayer"; }
    bool init() override;

    void setDatas();
    void onUserName(plat::Ref* object);
    void onUserScore(plat::Ref* object);
    void onInsureQuery(plat::Ref* object);
    void onBtnClick(plat::Ref* sender);
    void showRefreshAnimation();
    void onRefreshCallBack();

    // IGPLoginMissionSink (onGPError may come on the mission's connect thread).
    void onScoreRefresh(long long score, long long insure) override;
    void onGPError(int code) override;

    // For tests.
    CGPLoginMission& loginMission() { return m_LoginMission; }
    const std::string& lastPageUrl() const { return m_lastPageUrl; }

private:
    void addTitle(const std::string& text, const plat::Vec2& rightEnd);
    plat::LabelTTF* addLabel(const plat::Size& box, const plat::Vec2& position, const char* name);

    CGPLoginMission m_LoginMission;
    plat::LabelTTF* m_pAccount = nullptr;  // children
    plat::LabelTTF* m_pGameID = nullptr;
    plat::LabelTTF* m_pScore = nullptr;
    plat::LabelTTF* m_pInsure = nullptr;
    std::string m_lastPageUrl;
};
