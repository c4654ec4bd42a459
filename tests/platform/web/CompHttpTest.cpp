// The page of every standard control over real HTTP on a loopback port:
// a full submit and callbacks with browser-encoded bodies; replies are
// checked by an XML parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "testenv/HttpClient.h"

#include "CompTestUtil.h"
#include "XmlCheck.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWPageWriter.h"
#include "platform/web/IWServer.h"
#include "platform/web/IWServerController.h"
#include "testenv/TestApp.h"
#include "tests/platform/web/stdapp/StdForms.h"

namespace qor::test {
namespace {

// Builds a form body as a browser would: name=value pairs joined by "&", both sides URL-encoded,
// in the order given. An empty list gives an empty string.
std::string Body(const std::vector<TIWField>& fields) {
    std::string s;
    for (const auto& [k, v] : fields) s += (s.empty() ? "" : "&") + URLEncode(k) + "=" + URLEncode(v);
    return s;
}

TEST(StdControlsHttp, SubmitAndCallbacksRoundTripOverHttp) {
    TIWAppForm::SetAsMainForm<TStdForm>();
    TIWServerControllerBase controller;
    // The server is built on the controller, so it is declared second and destroyed first.
    TIWServer server(controller);
    // Port 0 lets the system choose a free port, which Start returns; runs side by side do not
    // collide.
    const int port = server.Start("127.0.0.1", 0);
    test::HttpClient c("127.0.0.1", port);
    auto first = c.Get("/");
    ASSERT_TRUE(first);
    // The first request is answered with a Location that holds the session's own path. Later
    // requests use it as it is, and callbacks append their name to it directly.
    const std::string session = first->get_header_value("Location");
    ASSERT_EQ(session.size(), 34u);
    auto page = c.Get(session);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);

    // Markup, an ampersand, quotes and a three-byte UTF-8 character: each must survive URL
    // encoding on the way in and HTML escaping on the way out.
    const std::string typed = "<b>bold</b> & \"quoted\" \xE2\x82\xAC";
    const std::vector<TIWField> fields = {{"IW_Action", "IWBUTTONSUBMIT"},
                                          {"IW_ActionParam", ""},
                                          {"IWEDIT1", typed},
                                          {"IWMEMO1", "one\r\ntwo"},
                                          {"IWLISTBOX1", "1"},
                                          {"IWLISTBOX2", "2"},
                                          {"IWCOMBOBOX1", "0"},
                                          {"IWCHECKBOX1", "on"},
                                          {"IWRADIOBUTTON1", "off"},
                                          {"IWRADIOBUTTON2", "on"},
                                          {"IWRADIOGROUP1", "1"},
                                          {"IWIMAGE1", ""},
                                          {std::string(kPageStateField), TestApp::PageStateOf(page->body)}};
    auto posted = c.Post(session, Body(fields), "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    // The submit answers with a redirect and not with the page; the result is fetched by the GET
    // that follows.
    ASSERT_EQ(posted->status, 303);
    auto submitted = c.Get(posted->get_header_value("Location"));
    ASSERT_TRUE(submitted);
    ASSERT_EQ(submitted->status, 200);
    const std::string& html = submitted->body;
    // Callbacks come from the page drawn now, in its state.
    const std::string state = std::string(kPageStateField) + "=" + URLEncode(TestApp::PageStateOf(html)) + "&";
    EXPECT_EQ(HTMLUnescape(ContentOfId(html, "IWLABEL1")), typed);
    EXPECT_EQ(AttrOf(StartTagWithId(html, "IWEDIT1"), "value"), typed);
    // The first newline is the one an HTML parser drops after the start tag. Then come the two
    // posted lines and, as a third, the text typed into the edit.
    EXPECT_EQ(HTMLUnescape(ContentOfId(html, "IWMEMO1")), "\none\r\ntwo\r\n" + typed);
    EXPECT_EQ(AttrOf(StartTagWithId(html, "IWLISTBOX1_INPUT"), "value"), "1");
    EXPECT_THAT(html, ::testing::HasSubstr("<option value=\"0\" selected>Red</option>"));
    EXPECT_THAT(StartTagWithId(html, "IWRADIOGROUP1_1"), ::testing::HasSubstr(" checked"));
    EXPECT_EQ(HTMLUnescape(ContentOfId(html, "IWLABELSTATUS")), "echo #1: " + typed);

    // A callback: its reply is XML a parser accepts, with the text escaped.
    auto reply = c.Post(session + "callback?callback=IWBUTTONECHO.DoOnAsyncClick",
                        state + Body({{"IWEDIT1", "]]><script>x</script>"}}), "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(ParsesAsXML(reply->body)) << reply->body;
    EXPECT_THAT(ChildCData(ControlOf(reply->body, "IWLABEL1"), "html"),
                ::testing::Not(::testing::HasSubstr("<script>")));

    // A forged index: the group keeps its item and the reply says why; the
    // echo does not run, the next callback's does.
    reply = c.Post(session + "callback?callback=IWBUTTONECHO.DoOnAsyncClick",
                   state + Body({{"IWRADIOGROUP1", "-1"}, {"IWEDIT1", "forged"}}), "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(ParsesAsXML(reply->body)) << reply->body;
    EXPECT_THAT(reply->body,
                ::testing::HasSubstr("<message><![CDATA[IWRADIOGROUP1: \"-1\" is not a valid item index.]]></message>"))
        << reply->body;
    // The submit was echo #1 and the first callback #2. Had the handler run for the forged post,
    // it would have used up #3; the next callback getting that number proves that it did not.
    EXPECT_THAT(reply->body, ::testing::Not(::testing::HasSubstr("echo #3"))) << reply->body;
    reply = c.Post(session + "callback?callback=IWBUTTONECHO.DoOnAsyncClick", state + Body({{"IWEDIT1", "fine"}}),
                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_THAT(reply->body, ::testing::Not(::testing::HasSubstr("<message>")));
    EXPECT_THAT(reply->body, ::testing::HasSubstr("echo #3: fine")) << reply->body;

    // The page's picture is served to its session from the cache.
    page = c.Get(session);
    ASSERT_TRUE(page);
    // The address is taken from the page just drawn, not put together here.
    const std::string src = AttrOf(StartTagWithId(page->body, "IWIMAGE1_IMG"), "src");
    auto picture = c.Get(src);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(picture->get_header_value("X-Content-Type-Options"), "nosniff");
    // Decoding the bytes and reading the width shows that the picture arrived as a usable image,
    // beyond what the status and headers tell.
    EXPECT_EQ(DecodeImage(picture->body).Image.Width, 40);
    server.Stop();
}

}  // namespace
}  // namespace qor::test
