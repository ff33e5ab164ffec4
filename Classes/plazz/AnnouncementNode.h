#pragma once
// AnnouncementNode: the scrolling announcement bar that the hall screens and the game tables
// share, and the place where urgent announcements become message boxes.
//
// One node for the whole run: sharedAnnouncement() makes it on first use (which also starts the
// announcement mission with the message server, reconnecting for the whole run, and a fetch of
// the announcement document "<match host>/Home/TopNotice"); release() removes it from its
// parent and deletes it at the application's destruction. Screens take it over with
// resetAnnouncement(parent, mode, z): mode 0 the mode screen, 1 the room list, a game kind for
// the game tables (the bar's place, look, font size, width and speed follow the mode).
//
// The marquee: the pending text is cut at its line breaks into at most five pieces, shown by
// five labels laid end to end by their drawn widths, the first starting at the bar's right end;
// they all move left by the speed, and when the first label has moved wholly out to the left
// the pieces are laid out again from the right end, so the text runs again and again until a
// new one replaces it.
//
// Threads: the document fetch runs on a thread of its own (CJScppFetch); its text is taken up
// by the per-frame update on the main loop thread, so it never reaches a released node. The
// pending text is guarded by the node's lock: onGPAnnouncementNormal may be called from any
// thread, everything else runs on the main loop thread (the mission's sink calls included).
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "plaza_services/GPAnnouncementMission.h"
#include "util/JScppManager.h"

namespace plat {
class LabelTTF;
class ScrollView;
class Sprite;
}  // namespace plat

class AnnouncementNode : public plat::Node, public IGPAnnouncementMissionSink {
public:
    static constexpr int kLabelCount = 5;

    // Made on first use, main loop thread.
    static AnnouncementNode* sharedAnnouncement();
    // The node when it exists (no creation).
    static AnnouncementNode* existing();
    // Out of its parent and deleted (the application's destruction); nothing when none exists.
    // Hides Ref::release on purpose: the singleton's reference is dropped through Ref.
    static void release();

    ~AnnouncementNode() override;
    const char* className() const override { return "AnnouncementNode"; }

    // Moves the bar into parent at z and gives it the look of the mode (see the source's table).
    void resetAnnouncement(plat::Node* parent, int mode, int z);
    // The colour of all five labels.
    void setMessegeColor(const plat::Color3B& color);

    // IGPAnnouncementMissionSink. Normal: the pending text becomes text followed by "\n" (any
    // thread). Urgent: a non-empty GBK text is shown at once in a message box.
    void onGPAnnouncementNormal(const char* text, int size) override;
    void onGPAnnouncementUrgent(const char* text, int size) override;

    void update(float dt) override;

    // What the bar holds, for the screens' tests.
    std::string pendingText() const;
    plat::LabelTTF* label(int index) const { return m_pLabels.at(static_cast<size_t>(index)); }
    plat::Sprite* background() const { return m_pBackground; }
    plat::ScrollView* scrollView() const { return m_pScrollView; }
    const std::string& backgroundFrame() const { return m_strBackgroundFrame; }
    int popupStyle() const { return m_nPopupStyle; }
    int fontSize() const { return m_nFontSize; }
    int width() const { return m_nWidth; }
    float speed() const { return m_fSpeed; }
    const std::string& fetchAddress() const { return m_strAddress; }
    CGPAnnouncementMission* mission() const { return m_pMission.get(); }
    // The document fetch has finished and its text was taken up (or dropped when empty).
    bool fetchTaken() const { return m_bFetchTaken; }

private:
    AnnouncementNode();
    bool init() override;
    // Lays the pieces of the pending text into the labels from the bar's right end.
    void layOutPieces(const std::string& pending);
    void takeFetchedText();

    mutable std::mutex m_mutex;
    std::string m_strText;  // pending text, guarded by m_mutex
    std::string m_strAddress;
    std::string m_strBackgroundFrame;
    plat::Sprite* m_pBackground = nullptr;    // child
    plat::ScrollView* m_pScrollView = nullptr;  // child
    std::array<plat::LabelTTF*, kLabelCount> m_pLabels{};  // children of the scroll view
    int m_nPopupStyle = 1;
    int m_nFontSize = 40;
    int m_nWidth = 1440;
    float m_fSpeed = 30;
    CJScppFetch m_fetch;
    bool m_bFetchTaken = false;
    std::unique_ptr<CGPAnnouncementMission> m_pMission;
};
