// The property-list fuzz entry point run as an ordinary test over a few
// seeds of the shapes the system stores, and bounded mutations of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/port/cf/PropertyListFuzzTarget.h"
#include "tests/support/FuzzMutations.h"

namespace {

const std::vector<std::string> kSeeds = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>SendErrorLogs</key>\n\t<true/>\n\t<key>Count</key>\n\t<integer>-42</integer>\n"
    "\t<key>Ratio</key>\n\t<real>0.25</real>\n\t<key>When</key>\n\t<date>2010-07-01T12:30:45Z</date>\n"
    "\t<key>Blob</key>\n\t<data>SGVsbG8=</data>\n\t<key>Names</key>\n\t<array>\n\t\t<string>a &lt;b&gt;</string>\n"
    "\t\t<string/>\n\t\t<false/>\n\t</array>\n</dict>\n</plist>\n",
    "<plist><array><dict/><array/><string><![CDATA[x & y]]></string><integer>0x1F</integer></array></plist>",
    "<plist><date>4645-02-01T00:00:00.20Z</date></plist>",
    "<plist><string>caf\xC3\xA9 &#233; &#x1F600;</string></plist>",
};

TEST(PropertyListFuzzSmoke, RoundTrip) {
  test::RunSeededAndMutated(cf_test::FuzzPropertyListRoundTrip, kSeeds, "<>/=\"&;#![]", 20261219u, 5000);
}

}  // namespace
