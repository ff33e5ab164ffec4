/*
 * Builds steps as closures over the driver and runs a list of them in order. The poll of a step
 * looks at the screen or acts on it and returns at once; walk repeats it with a frame in between
 * until it is done, fails or runs out of time. What a step must keep from one poll to the next
 * sits behind a shared_ptr, so copies of that step share it, and it is reset on completion because
 * the soak walks the same steps again.
 */
#include "Steps.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace autopilot {

namespace {

// More than any edit box of the client holds: clearing a field takes this many backspaces.
constexpr int kClearingBackspaces = 40;

Outcome waiting() { return {}; }
Outcome done() { return {Progress::Done, ""}; }

// Where a node to be touched stands, once it stands still: the same rectangle in two polls in a
// row. A panel that is still sliding or growing in would take the touch somewhere else (touches
// reach the screens at the next frame), so a person waits for it to settle too.
class SteadyTarget {
public:
    // For example, a panel seen at x 100, then 120, then 120 again gives false, false, true. A
    // poll that misses the node starts the count over, so the two equal sightings must be
    // consecutive.
    bool find(AutopilotDriver& driver, const std::string& query, SurfaceRect& rect) {
        if (!driver.find(query, rect)) {
            m_seen = false;
            return false;
        }
        const bool steady = m_seen && rect.x == m_last.x && rect.y == m_last.y && rect.width == m_last.width &&
                            rect.height == m_last.height;
        m_last = rect;
        m_seen = !steady;  // the next walk of the same step starts afresh
        return steady;
    }

private:
    SurfaceRect m_last;
    bool m_seen = false;
};

}  // namespace

Step waitShown(std::string title, std::string query, double limitSeconds) {
    // The query is copied, not moved, because the closure below still needs it; the null poll is
    // filled in there.
    Step step{std::move(title), limitSeconds, query + " to be shown", nullptr};
    step.poll = [query](AutopilotDriver& driver) {
        SurfaceRect rect;
        return driver.find(query, rect) ? done() : waiting();
    };
    return step;
}

Step waitGone(std::string title, std::string query, double limitSeconds) {
    Step step{std::move(title), limitSeconds, query + " to be gone", nullptr};
    step.poll = [query](AutopilotDriver& driver) {
        SurfaceRect rect;
        // Done on the first poll if the node has not appeared yet, so a node that is still to come
        // needs a waitShown before this step.
        return driver.find(query, rect) ? waiting() : done();
    };
    return step;
}

Step waitScene(std::string title, std::string sceneClass, double limitSeconds) {
    Step step{std::move(title), limitSeconds, "the scene " + sceneClass + " to be shown", nullptr};
    step.poll = [sceneClass](AutopilotDriver& driver) {
        return driver.shownScene() == sceneClass ? done() : waiting();
    };
    return step;
}

Step tap(std::string title, std::string query, double limitSeconds) {
    Step step{std::move(title), limitSeconds, query + " to be shown, standing still, for a tap", nullptr};
    auto target = std::make_shared<SteadyTarget>();
    step.poll = [query, target](AutopilotDriver& driver) {
        SurfaceRect rect;
        // Needs at least two polls, as the first sighting has nothing to be compared with.
        if (!target->find(driver, query, rect)) return waiting();
        driver.tap(rect.midX(), rect.midY());
        return done();
    };
    return step;
}

Step tapAt(std::string title, std::string query, float fx, float fy, double limitSeconds) {
    Step step{std::move(title), limitSeconds, query + " to be shown, standing still, for a tap", nullptr};
    auto target = std::make_shared<SteadyTarget>();
    step.poll = [query, fx, fy, target](AutopilotDriver& driver) {
        SurfaceRect rect;
        if (!target->find(driver, query, rect)) return waiting();
        // With x 100, width 200 and fx 0.25 the tap lands at x 150.
        driver.tap(rect.x + rect.width * fx, rect.y + rect.height * fy);
        return done();
    };
    return step;
}

Step typeInto(std::string title, std::string query, std::string text, double limitSeconds) {
    Step step{std::move(title), limitSeconds, "the edit box " + query + " to be shown", nullptr};
    // Tapped in one frame, typed into in the next: the box takes the focus from the tap.
    auto tapped = std::make_shared<bool>(false);
    auto target = std::make_shared<SteadyTarget>();
    step.poll = [query, text, tapped, target](AutopilotDriver& driver) {
        // The step has two phases, told apart by the flag: find and tap the box, then type. The
        // second phase does not look the box up again.
        if (!*tapped) {
            SurfaceRect rect;
            if (!target->find(driver, query, rect)) return waiting();
            driver.tap(rect.midX(), rect.midY());
            *tapped = true;
            // Answering Waiting after the tap is what makes walk run a frame before the typing.
            return waiting();
        }
        for (int i = 0; i < kClearingBackspaces; ++i) driver.backspace();
        driver.type(text);
        driver.pressReturn();
        *tapped = false;  // a road walked again (the soak) taps the box again
        return done();
    };
    return step;
}

Step pressBack(std::string title) {
    // The limit has no effect, since the first poll already answers Done.
    Step step{std::move(title), 1, "the back key", nullptr};
    step.poll = [](AutopilotDriver& driver) {
        driver.backKey();
        return done();
    };
    return step;
}

Step enterRoomOfKind(std::string title, unsigned kind, double limitSeconds) {
    Step step{std::move(title), limitSeconds, "a room of kind " + std::to_string(kind) + " in the game list", nullptr};
    step.poll = [kind](AutopilotDriver& driver) {
        const unsigned serverID = driver.roomOfKind(kind);
        // 0 stands for no such room so far, and the list is asked again at the next poll.
        if (serverID == 0) return waiting();
        driver.connectServer(serverID);
        return done();
    };
    return step;
}

Step tapRoomCard(std::string title, unsigned kind, double limitSeconds) {
    Step step{std::move(title), limitSeconds, "the card of a room of kind " + std::to_string(kind), nullptr};
    step.poll = [kind](AutopilotDriver& driver) {
        const unsigned serverID = driver.roomOfKind(kind);
        SurfaceRect rect;
        // The room is looked up before the card, so no card name is built from the 0 of a missing
        // room.
        if (serverID == 0 || !driver.find("name:room_card_" + std::to_string(serverID), rect)) return waiting();
        driver.tap(rect.midX(), rect.midY());
        return done();
    };
    return step;
}

// Keeps digits, points and a minus that comes before them, and drops the rest: "-1,250.5 coins"
// becomes "-1250.5". Digits of separate numbers would run together, so the text should hold one
// amount.
bool amountOf(const std::string& text, double& amount) {
    std::string digits;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && digits.empty())) digits += c;
    }
    if (digits.empty() || digits == "-" || digits == ".") return false;
    char* end = nullptr;
    amount = std::strtod(digits.c_str(), &end);
    // Two points, as in "1.2.3", stop the conversion early and give false, though amount has been
    // written by then.
    return end && *end == '\0';
}

Step rememberAmount(std::string title, std::string query, std::shared_ptr<Amounts> amounts, std::string key,
                    double limitSeconds) {
    Step step{std::move(title), limitSeconds, "an amount shown by " + query, nullptr};
    step.poll = [query, amounts, key](AutopilotDriver& driver) {
        std::string text;
        double amount = 0;
        // A label that is missing and one without a number yet are treated alike: the step waits.
        if (!driver.text(query, text) || !amountOf(text, amount)) return waiting();
        (*amounts)[key] = amount;
        return done();
    };
    return step;
}

Step expectAmount(std::string title, std::string query, std::shared_ptr<Amounts> amounts, std::string key,
                  double delta, double limitSeconds) {
    Step step{std::move(title), limitSeconds, "", nullptr};
    // A negative delta brings its own minus from to_string, so a plus is added just for the
    // others: " -10.000000" or " +10.000000".
    step.waitsFor = query + " to show the amount remembered as " + key + (delta < 0 ? " " : " +") +
                    std::to_string(delta);
    step.poll = [query, amounts, key, delta](AutopilotDriver& driver) {
        // Looked up while polling, because the amount is stored when the road is walked, not when
        // it is built. Both steps must be given the same map.
        const auto remembered = amounts->find(key);
        if (remembered == amounts->end()) return Outcome{Progress::Failed, "nothing remembered as " + key};
        std::string text;
        double amount = 0;
        if (!driver.text(query, text) || !amountOf(text, amount)) return waiting();
        // A different amount means waiting, not failure, as the label may still show the old one.
        // With 4995 remembered and a delta of -10, 4985.00 is accepted and 4985.01 is not.
        return std::fabs(amount - (remembered->second + delta)) < 0.005 ? done() : waiting();
    };
    return step;
}

Step pause(std::string title, double seconds) {
    // The extra seconds keep walk's time limit beyond the pause itself: a pause of 3 s has a limit
    // of 8 s.
    Step step{std::move(title), seconds + 5, "the time to pass", nullptr};
    auto start = std::make_shared<double>(-1);
    step.poll = [seconds, start](AutopilotDriver& driver) {
        // A negative start means not begun; the time counts from the first poll, not from the
        // building of the road.
        if (*start < 0) *start = driver.now();
        if (driver.now() - *start < seconds) return waiting();
        *start = -1;  // the same step walks again in the next round
        return done();
    };
    return step;
}

Step failing(std::string title, std::string reason) {
    Step step{std::move(title), 1, reason, nullptr};
    // Failing on the first poll makes walk stop here without running a frame.
    step.poll = [reason](AutopilotDriver&) { return Outcome{Progress::Failed, reason}; };
    return step;
}

// Works on its own copy, so the caller's step keeps its picture setting.
Step withPicture(Step step) {
    step.picture = true;
    return step;
}

RoadResult walk(const std::vector<Step>& road, AutopilotDriver& driver, std::FILE* log) {
    RoadResult result;
    for (size_t i = 0; i < road.size(); ++i) {
        const Step& step = road[i];
        const double start = driver.now();
        // Polled before any frame is run, so a condition that already holds finishes at once. It
        // also means the first poll after a tap can still see the screen as it was before the tap
        // took effect.
        Outcome outcome = step.poll(driver);
        while (outcome.progress == Progress::Waiting) {
            // Checked after a poll that answered Waiting, so even a step with a tiny limit gets
            // one try.
            if (driver.now() - start > step.limitSeconds) {
                char limit[32];
                // %g writes 30 as "30" and 0.5 as "0.5", without trailing zeros.
                std::snprintf(limit, sizeof limit, "%g", step.limitSeconds);
                outcome = {Progress::Failed, std::string("waited ") + limit + " s for " + step.waitsFor};
                break;
            }
            driver.frame();
            outcome = step.poll(driver);
        }
        const double took = driver.now() - start;
        if (outcome.progress == Progress::Failed) {
            std::fprintf(log, "autopilot: step %zu/%zu \"%s\" FAILED after %.1f s: %s\n", i + 1, road.size(),
                         step.title.c_str(), took, outcome.detail.c_str());
            // Flushed at once, so the log is up to date even if the client dies in a later step.
            std::fflush(log);
            result.failedStep = i + 1;
            result.failedTitle = step.title;
            result.reason = outcome.detail;
            return result;
        }
        std::fprintf(log, "autopilot: step %zu/%zu \"%s\" done after %.1f s\n", i + 1, road.size(),
                     step.title.c_str(), took);
        std::fflush(log);
        if (step.picture) driver.picture(step.title);
    }
    // An empty road gets here too and counts as a success.
    result.succeeded = true;
    return result;
}

}  // namespace autopilot
