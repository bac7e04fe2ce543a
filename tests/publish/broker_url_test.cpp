#include "publish/broker_url.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(BrokerUrl, ReadsEveryPartAndRefusesWhatCannotWork) {
    struct Case {
        const char* text;
        const char* user;
        const char* host;
        int port;
        const char* topic;
        const char* error; // a part of the refusal, or nullptr
    };
    const Case cases[] = {
        {"mqtt://broker/plant/meter1", "", "broker", 1883, "plant/meter1", nullptr},
        {"MQTT://ops@10.0.0.5:1884/m%20one", "ops", "10.0.0.5", 1884, "m one", nullptr},
        {"mqtt://a%40b@[::1]:1885/t", "a@b", "::1", 1885, "t", nullptr},
        {"mqtt://[fe80::1]/t", "", "fe80::1", 1883, "t", nullptr},
        {"mqtts://broker/t", "", "", 0, "", "TLS"},
        {"http://broker/t", "", "", 0, "", "must begin with mqtt://"},
        {"broker/t", "", "", 0, "", "not a broker address"},
        {"mqtt://ops:secret@broker/t", "", "", 0, "", "holds a password"},
        {"mqtt://broker", "", "", 0, "", "no topic"},
        {"mqtt://broker/", "", "", 0, "", "no topic"},
        {"mqtt:///t", "", "", 0, "", "no host"},
        {"mqtt://broker:0/t", "", "", 0, "", "1 to 65535"},
        {"mqtt://broker:65536/t", "", "", 0, "", "1 to 65535"},
        {"mqtt://broker:99999999999999999999/t", "", "", 0, "", "1 to 65535"},
        {"mqtt://broker:/t", "", "", 0, "", "port number is missing"},
        {"mqtt://broker:x1/t", "", "", 0, "", "1 to 65535"},
        {"mqtt://broker/plant/+", "", "", 0, "", "wildcard"},
        {"mqtt://broker/a#", "", "", 0, "", "wildcard"},
        {"mqtt://broker/$SYS/x", "", "", 0, "", "belong to the broker"},
        {"mqtt://broker/t%2", "", "", 0, "", "broken"},
        {"mqtt://broker/t%00", "", "", 0, "", "NUL"},
        {"mqtt://@broker/t", "", "", 0, "", "user name"},
        {"mqtt://[::1/t", "", "", 0, "", "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BrokerUrlParse r = parseBrokerUrl(c.text);
        if (c.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.url.user, c.user);
        EXPECT_EQ(r.url.host, c.host);
        EXPECT_EQ(r.url.port, c.port);
        EXPECT_EQ(r.url.topic, c.topic);
    }
    EXPECT_EQ(parseBrokerUrl("mqtt://u@[::1]/t").url.display(), "mqtt://[::1]:1883/t");
}

} // namespace
} // namespace tz
