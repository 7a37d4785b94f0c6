// The promotion list: eligibility, the menu, the tap and the merge; the
// native ad's click link and settings.

#include "ServicesFixture.h"
#include "platform/visuals/Menu.h"
#include "services/NativeAd.h"
#include "services/ServiceSettings.h"

namespace servicestest {
namespace {

// Sets the fields that decide whether an entry may be shown, where its link leads and how often it
// was used, so a table row can state them in one line.
CrossPromoteItem* Item(const std::string& id, const std::string& url, bool enable, int shown, int clicked) {
    CrossPromoteItem* item = CrossPromoteItem::create();
    item->cross_id = id;
    item->url = url;
    item->enable = enable;
    item->show_count = shown;
    item->click_count = clicked;
    return item;
}

class PromoteTest : public ServicesTest {
  protected:
    // Replaces the whole list directly in the manager's data, without the merge rules of
    // CheckCrossPromote. What an earlier row left behind is gone after the call.
    void SetList(const std::vector<CrossPromoteItem*>& items) {
        engine::ObjectArray* list = engine::ObjectArray::create();
        for (auto* item : items) list->addObject(item);
        Promote()->pCrossPromoteData->arCrossList = list;
    }
    // Asked for again at each use, so the tests rely on getting the same manager back: the list
    // set through one call is read through the next.
    static CrossPromoteManager* Promote() { return CrossPromoteManager::CreateInstance(); }
};

// An entry qualifies when it is enabled, was never clicked, was shown fewer than ten times and has
// a plain id. Nine showings still pass and ten do not.
TEST_F(PromoteTest, EligibilityTable) {
    struct Row {
        const char* name;
        CrossPromoteItem* item;
        bool eligible;
    };
    const std::vector<Row> rows = {
        {"fresh", Item("zipline_2", "https://store.example/z", true, 0, 0), true},
        {"shown nine times", Item("a-b", "https://x.example", true, 9, 0), true},
        {"shown ten times", Item("a", "https://x.example", true, 10, 0), false},
        {"clicked", Item("a", "https://x.example", true, 0, 1), false},
        {"disabled", Item("a", "https://x.example", false, 0, 0), false},
        {"id with a path", Item("../etc/x", "https://x.example", true, 0, 0), false},
        {"id with a dot", Item("a.png", "https://x.example", true, 0, 0), false},
        {"empty id", Item("", "https://x.example", true, 0, 0), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One item at a time, so the answer for the list is the answer for that item.
        SetList({row.item});
        EXPECT_EQ(Promote()->IsCrossPromoteEnagle(), row.eligible);
        // The image name is the id plus ".png", so "zipline_2" gives "zipline_2.png". An id with a
        // slash or a dot would change which file that names, hence such ids do not qualify and the
        // result is empty.
        EXPECT_EQ(Promote()->GetCrossPromoteImgStr(), row.eligible ? row.item->cross_id + ".png" : "");
    }
    // An empty list is a normal state: no entry qualifies and the menu is null, so callers have to
    // check for that before adding it to a scene.
    SetList({});
    EXPECT_FALSE(Promote()->IsCrossPromoteEnagle());
    EXPECT_EQ(Promote()->GetCrossPromoteMenu(), nullptr);
}

TEST_F(PromoteTest, FirstEligibleIsShownCountedAndTappedThenTheNext) {
    // Already at ten showings, so the search has to pass over it although it stands first in the
    // list.
    CrossPromoteItem* spent = Item("old", "https://x.example", true, 10, 0);
    CrossPromoteItem* first = Item("first", "https://store.example/first", true, 0, 0);
    CrossPromoteItem* second = Item("second", "market://details?id=second", true, 0, 0);
    SetList({spent, first, second});
    host().setAnswer("OpenURL", std::nullopt);

    // Building the menu counts as a showing: show_count of the chosen item goes from 0 to 1 here,
    // before any tap.
    engine::Menu* menu = Promote()->GetCrossPromoteMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTag(), 80);
    EXPECT_EQ(first->show_count, 1);

    // The sender is not needed, as the callback finds the current item itself. The tap raises
    // click_count to 1, which rules the item out, and so the second one becomes current at once.
    Promote()->CrossTouchCallBack(nullptr);
    EXPECT_EQ(first->click_count, 1);
    EXPECT_EQ(ArgsOf("OpenURL"), (std::vector<std::vector<std::string>>{{"https://store.example/first"}}));
    EXPECT_EQ(Promote()->GetCrossPromoteItem(), second);

    Promote()->CrossTouchCallBack(nullptr);
    EXPECT_EQ(ArgsOf("OpenURL").back(), std::vector<std::string>{"market://details?id=second"});
}

TEST_F(PromoteTest, OnlyHttpsAndStoreLinksAreOpened) {
    host().setAnswer("OpenURL", std::nullopt);
    const std::vector<std::pair<std::string, bool>> rows = {
        {"https://store.example/a", true},
        {"HTTPS://store.example/a", true},
        {"market://details?id=a", true},
        {"http://store.example/a", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a.example/ b", false},
        {"", false},
    };
    for (const auto& [url, opened] : rows) {
        SCOPED_TRACE(url);
        CrossPromoteItem* item = Item("t", url, true, 0, 0);
        SetList({item});
        // The count below is for this row alone.
        host().clearCalls();
        Promote()->CrossTouchCallBack(nullptr);
        EXPECT_EQ(host().callsTo("OpenURL").size(), opened ? 1u : 0u);
        // The tap is counted even when the link is refused. As a clicked entry no longer
        // qualifies, an entry with an unusable link makes way for the next one instead of blocking
        // the list.
        EXPECT_EQ(item->click_count, 1);
    }
}

// Entries are matched by id. The match takes the new url but keeps its own counters, 3 and 1,
// though the incoming item has zeros; otherwise each update would let a clicked promotion appear
// again. The other entry is disabled and its show count goes from 4 to 0.
TEST_F(PromoteTest, MergeUpdatesTheMatchResetsTheOthersOrAppends) {
    CrossPromoteItem* a = Item("a", "https://a.example/1", true, 3, 1);
    CrossPromoteItem* b = Item("b", "https://b.example/1", true, 4, 0);
    SetList({a, b});
    Promote()->CheckCrossPromote(Item("a", "https://a.example/2", true, 0, 0));
    EXPECT_EQ(a->url, "https://a.example/2");
    EXPECT_EQ(a->show_count, 3);
    EXPECT_EQ(a->click_count, 1);
    EXPECT_FALSE(b->enable);
    EXPECT_EQ(b->show_count, 0);

    // An unknown id is added at the end and the entries already there are disabled, so c is the
    // one that qualifies even though it stands third.
    Promote()->CheckCrossPromote(Item("c", "https://c.example", true, 0, 0));
    ASSERT_EQ(Promote()->pCrossPromoteData->arCrossList->count(), 3u);
    EXPECT_FALSE(a->enable);
    EXPECT_EQ(Promote()->GetCrossPromoteImgStr(), "c.png");
}

// A native-ad port that answers at once with one model.
class FakeModel : public NativeAdModel {
  public:
    // Set by the test for each run, so the same fake serves both an accepted and a refused link.
    std::string link;
    std::vector<std::string> beacons;
    bool isNativeAd() const override { return true; }
    std::string title() const override { return "Title"; }
    engine::RefObject* icon() const override { return nullptr; }
    std::string clickUrl() const override { return link; }
    void confirmBeacon(const std::string& name) override { beacons.push_back(name); }
    // Calls back before returning, so the request is finished when RequestPubAd returns and the
    // test need not wait or step.
    void load(Ready ready) override { ready(this, true); }
};

class FakeRequest : public NativeAdRequest {
  public:
    // A vector of pairs rather than a map, so that the comparison also catches a changed order or
    // a parameter sent twice.
    std::vector<std::pair<std::string, std::string>> params;
    // Owns the model, since ads() hands out just a raw pointer to it.
    engine::RefPtr<FakeModel> model;
    void addUrlParameter(const std::string& name, const std::string& value) override {
        params.emplace_back(name, value);
    }
    void send(Ready ready) override { ready(this, true); }
    std::vector<NativeAdModel*> ads() const override { return {model.get()}; }
};

TEST_F(ServicesTest, NativeAdUsesTheSettingsAndOpensOnlySafeClickLinks) {
    auto& store = engine::SettingsStore::instance();
    // A value that is easy to find again: the last check searches the log for it, to show that the
    // token is sent with the request but never written there.
    store.setStringForKey(ServiceSettings::kAdAppTokenKey, std::string(64, 'f'));
    store.setStringForKey(ServiceSettings::kAdBundleIdKey, "com.example.game");
    host().setAnswer("OpenURL", std::nullopt);

    // No port: nothing happens.
    NativeAdPort::SetFactory(nullptr);
    Ads()->RequestPubAd();
    EXPECT_EQ(Ads()->strPubClickUrl, "");

    for (const auto& [link, opened] : std::vector<std::pair<std::string, bool>>{
             {"https://ads.example/c", true}, {"javascript:x()", false}}) {
        SCOPED_TRACE(link);
        // The test holds its own reference, so it can still read the parameters and beacons after
        // the ad code is done with the request.
        engine::RefPtr<FakeRequest> request(engine::autoreleased(new FakeRequest()));
        request->model = engine::autoreleased(new FakeModel());
        request->model->link = link;
        // The factory captures this round's request by reference. It has to be replaced or cleared
        // before it is called again once the round is over, which the next round and the line
        // after the loop take care of.
        NativeAdPort::SetFactory([&] { return request.get(); });
        Ads()->RequestPubAd();
        EXPECT_EQ(request->params,
                  (std::vector<std::pair<std::string, std::string>>{{"app_token", std::string(64, 'f')},
                                                                    {"os", "android"},
                                                                    {"bundle_id", "com.example.game"},
                                                                    {"os_version", "5.0"},
                                                                    {"device_model", "android"}}));
        // One impression is reported as soon as the ad has arrived, before any click.
        EXPECT_EQ(request->model->beacons, std::vector<std::string>{"impression"});
        EXPECT_EQ(Ads()->strPubTitle, "Title");
        // Only what the click itself opens should count.
        host().clearCalls();
        Ads()->ClickPubAd();
        EXPECT_EQ(host().callsTo("OpenURL").size(), opened ? 1u : 0u);
    }
    // The port is shared by the whole process, so a factory left in place would reach into this
    // test's dead locals when a later test asks for an ad.
    NativeAdPort::SetFactory(nullptr);
    EXPECT_FALSE(LogHas(std::string(64, 'f')));
}

}  // namespace
}  // namespace servicestest
