// The JSON of the state report: nesting, escapes and the numbers JSON cannot hold.

#include "shell/json_writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace rs::shell {
namespace {

TEST(JsonWriter, NestsAndEscapes) {
    JsonWriter w;
    w.beginObject();
    w.key("a").value(1);
    w.key("s").value("q\"b\\n\n\x01\xc3\xa9");
    w.key("arr").beginArray().value(true).beginArray().value(0.1f).value(2.0f).endArray().null();
    w.endArray();
    w.key("nan").value(std::numeric_limits<float>::quiet_NaN());
    w.key("o").beginObject().endObject();
    w.endObject();
    EXPECT_EQ(w.str(),
              "{\"a\":1,\"s\":\"q\\\"b\\\\n\\n\\u0001\xc3\xa9\",\"arr\":[true,[0.1,2],null],"
              "\"nan\":null,\"o\":{}}");
}

}  // namespace
}  // namespace rs::shell
