// The update configuration reader against bodies a broken or hostile update
// host may send.
#include <gtest/gtest.h>

#include <string>

#include "plazz/UpdateConfig.h"

namespace {

TEST(UpdateConfigParse, DeeplyNestedBodiesAreRefusedWithoutExhaustingTheStack) {
  for (const std::string &body :
       {std::string(1000000, '['),
        std::string("{\"Data\":") + std::string(1000000, '['),
        std::string(500000, '[') + std::string(500000, ']')}) {
    tagConnectInfo info;
    EXPECT_FALSE(parseUpdateConfig(body, info)) << body.substr(0, 16);
  }
}

} // namespace
