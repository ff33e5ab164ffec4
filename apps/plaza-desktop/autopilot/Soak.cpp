/*
 * Repeats one list of steps and holds the engine's figures after each walk against those of the
 * first. soak runs walk, lets the driver settle, reads the figures and hands both sets to growth,
 * whose non-empty answer ends the soak at that round.
 */
#include "Soak.h"

namespace autopilot {

namespace {

// Frames run after a round before its figures are read: released nodes of the last screen
// go with the autorelease pool of the next frame, deferred notifications with the one after.
constexpr int kSettleFrames = 10;

}  // namespace

// The order of the rows decides what is named: if textures and nodes both rose, the answer speaks
// of textures alone. A figure that fell passes.
std::string growth(const EngineFigures& first, const EngineFigures& now) {
    const struct {
        const char* name;
        int first, now;
    } rows[] = {{"scenes", first.scenes, now.scenes},
                {"observers", first.observers, now.observers},
                {"textures", first.textures, now.textures},
                {"nodes", first.nodes, now.nodes}};
    for (const auto& row : rows) {
        if (row.now > row.first) {
            return std::string(row.name) + " " + std::to_string(row.now) + " > " + std::to_string(row.first);
        }
    }
    return "";
}

SoakResult soak(const std::vector<Step>& round, int rounds, AutopilotDriver& driver, std::FILE* log) {
    SoakResult result;
    for (int n = 1; n <= rounds; ++n) {
        const RoadResult walked = walk(round, driver, log);
        if (!walked.succeeded) {
            result.failedRound = n;
            result.reason = "step \"" + walked.failedTitle + "\": " + walked.reason;
            return result;
        }
        for (int i = 0; i < kSettleFrames; ++i) driver.frame();
        EngineFigures figures;
        if (!driver.figures(figures)) {
            result.failedRound = n;
            result.reason = "the client does not report its figures";
            return result;
        }
        result.figures.push_back(figures);
        std::fprintf(log, "autopilot: round %d/%d: %d scenes, %d observers, %d textures, %d nodes\n", n, rounds,
                     figures.scenes, figures.observers, figures.textures, figures.nodes);
        std::fflush(log);
        // The figures were stored first, so round 1 is compared with itself and cannot fail here.
        const std::string grown = growth(result.figures.front(), figures);
        if (!grown.empty()) {
            result.failedRound = n;
            // runSoak in main.cpp picks its exit code by this text starting with "grew".
            result.reason = "grew after round " + std::to_string(n) + ": " + grown;
            return result;
        }
    }
    // Also reached when rounds is 0, with no figures stored.
    result.succeeded = true;
    return result;
}

}  // namespace autopilot
