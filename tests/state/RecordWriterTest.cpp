// A save writes each record's text straight from its fields: byte for byte
// what printing its dictionary after DataToDic gives, for every record, over
// edge values, members the record does not know and a stored order of its own.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Ref.h"
#include "state/records/Records.h"
#include "support/FakeHost.h"

using testsupport::StoreFixture;

namespace {

const double kNumbers[] = {0,
                           -0.0,
                           1,
                           -1,
                           2147483647,
                           -2147483648.0,
                           2147483648.0,
                           1e15,
                           -1e15,
                           999999999999999.0,
                           0.1,
                           1.5,
                           -2.75,
                           1e-7,
                           123456789.123456789,
                           DBL_MAX,
                           -DBL_MAX,
                           5e-324,
                           1e300,
                           1767225600};

const std::string kTexts[] = {"",
                              "plain",
                              "quote\" back\\slash /",
                              "\b\f\n\r\t",
                              "\x01\x1f\x7f",
                              std::string("nul\0mid", 7),
                              "\xF4\x8F\xBF\xBF stand-in",
                              "\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80"};

// A copy of VALUE with every number, text and flag replaced by the round's
// edge values (containers kept, their members changed alike).
engine::RefObject* WithEdges(const engine::RefObject* value, int* n) {
    ++*n;
    if (auto d = dynamic_cast<const engine::ObjectDict*>(value)) {
        engine::ObjectDict* out = engine::ObjectDict::create();
        for (const auto& e : d->entries()) out->setObject(WithEdges(e.second, n), e.first);
        return out;
    }
    if (auto a = dynamic_cast<const engine::ObjectArray*>(value)) {
        engine::ObjectArray* out = engine::ObjectArray::create();
        for (engine::RefObject* item : a->items()) out->addObject(WithEdges(item, n));
        return out;
    }
    if (dynamic_cast<const engine::NumberObject*>(value))
        return engine::NumberObject::create(kNumbers[*n % std::size(kNumbers)]);
    if (dynamic_cast<const engine::BoolObject*>(value)) return engine::BoolObject::create(*n % 2 == 0);
    return engine::StringObject::create(kTexts[*n % std::size(kTexts)]);
}

// Members no record knows: nested containers, empty ones, texts to escape.
void AddUnknown(engine::ObjectDict* d, int round) {
    engine::ObjectDict* inner = engine::ObjectDict::create();
    engine::ObjectArray* list = engine::ObjectArray::create();
    list->addObject(engine::NumberObject::create(kNumbers[round % std::size(kNumbers)]));
    list->addObject(engine::StringObject::create(kTexts[round % std::size(kTexts)]));
    list->addObject(engine::ObjectDict::create());
    list->addObject(engine::ObjectArray::create());
    inner->setObject(list, "list");
    inner->setObject(engine::ObjectDict::create(), "empty");
    inner->setObject(engine::BoolObject::create(true), std::string("k\0ey \"q\"", 8));
    d->setObject(inner, "zz_unknown");
}

class RecordWriterTest : public StoreFixture {
  protected:
    // The stored text of a save against the dictionary's print of the same
    // state, for the record as it is now.
    template <class R>
    void ExpectSaveAsTheDictionaryPrints(R& rec) {
        rec.SaveData();
        const std::string stored = StoredText(rec.GetDataKey());
        const std::string written = rec.SavedText();  // "" when it saves through the dictionary
        if (!written.empty()) {
            EXPECT_EQ(written, stored);
        }
        rec.DataToDic();
        EXPECT_EQ(engine::Json::PrintDict(rec.GetDataDic()), stored);
    }

    template <class R>
    void Check(R& rec) {
        SCOPED_TRACE(rec.GetDataKey());
        rec.LoadData();
        ExpectSaveAsTheDictionaryPrints(rec);  // the defaults
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            rec.DataToDic();
            int n = round * 7;
            auto* edges = static_cast<engine::ObjectDict*>(WithEdges(rec.GetDataDic(), &n));
            AddUnknown(edges, round);
            if (round == 3) {
                // A stored order of its own: the first member last.
                auto entries = edges->entries();
                if (!entries.empty()) {
                    engine::RefPtr<engine::RefObject> first(entries.front().second);
                    std::string key = entries.front().first;
                    edges->removeObjectForKey(key);
                    edges->setObject(first.get(), key);
                }
            }
            if (round == 5 && edges->count() > 2) {
                // A member missing: the save adds it (through the dictionary).
                edges->removeObjectForKey(edges->entries()[1].first);
            }
            rec.SetData(engine::Json::PrintDictCompact(edges), true);
            ExpectSaveAsTheDictionaryPrints(rec);
            ExpectSaveAsTheDictionaryPrints(rec);  // and once more, as saved
        }
    }
};

}  // namespace

TEST_F(RecordWriterTest, EverySaveStoresWhatTheDictionaryPrints) {
    EnergyData energy;
    MoneyData money;
    SocialData social;
    LevelData level;
    GameHelperData helper;
    AdData ad;
    CrossPromoteData cross;
    HeroData hero;
    HeroSkillData skill;
    InvestData invest;
    StageData stage;
    WizardData wizard;
    KnightData knight;
    Check(energy);
    Check(money);
    Check(social);
    Check(level);
    Check(helper);
    Check(ad);
    Check(cross);
    Check(hero);
    Check(skill);
    Check(invest);
    Check(stage);
    Check(wizard);
    Check(knight);

    // Values no stored text can hold, and list entries that are no items.
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), -0.0, 0.30000000000000004}) {
        money.nCoin = v;
        ExpectSaveAsTheDictionaryPrints(money);
    }
    helper.strUserId = std::string("id\0\"\x02\xF4\x8F\xBF\xBF", 9);
    ExpectSaveAsTheDictionaryPrints(helper);
    cross.arCrossList->addObject(engine::StringObject::create("not an item"));
    cross.arCrossList->addObject(CrossPromoteItem::create());
    ExpectSaveAsTheDictionaryPrints(cross);
}

// A save's stamp: the record's members get the new time, and a stamp held
// elsewhere too (a copy of the members taken before) keeps the old one.
TEST_F(RecordWriterTest, AStampHeldElsewhereKeepsItsTime) {
    MoneyData money;
    money.LoadData();
    engine::AutoreleasePool::instance().drain();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::int64_t then = kNow + 100 * round;
        engine::WallClock::set(then);
        money.SaveData();
        engine::RefPtr<engine::RefObject> held(money.GetDataDic()->objectForKey("TIME_FLAG"));
        engine::AutoreleasePool::instance().drain();
        engine::WallClock::set(then + 60);
        money.SaveData();
        EXPECT_EQ(static_cast<engine::NumberObject*>(held.get())->getDoubleValue(), then);
        EXPECT_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", money.GetDataDic()), then + 60);
        EXPECT_EQ(Commons::GetDoubleFromDictionary("TIME_FLAG", StoredDict("Money")), then + 60);
        ExpectSaveAsTheDictionaryPrints(money);
    }
}

// The writer alone prints any dictionary as the printer does.
TEST(JsonWriter, PrintsAsPrintDict) {
    engine::ObjectDict* d = engine::ObjectDict::create();
    int n = 0;
    for (int i = 0; i < 40; ++i) {
        d->setObject(engine::NumberObject::create(kNumbers[i % std::size(kNumbers)]),
                     "n" + std::to_string(i));
        d->setObject(engine::StringObject::create(kTexts[i % std::size(kTexts)]), "s" + std::to_string(i));
    }
    AddUnknown(d, 3);
    d->setObject(WithEdges(d, &n), "copy");
    d->setObject(engine::BoolObject::create(false), std::string(300, 'k'));  // a long key
    // Each byte that needs looking at, at every place of a text longer than
    // two of the writer's eight-byte steps, in a value and in a key.
    const std::string marks[] = {"\"",   "\\", "\n", "\x01", "\x1f", std::string(1, '\0'), "\xF4\x8F\xBF\xBF",
                                 "\xF4x"};
    for (std::size_t k = 0; k < std::size(marks); ++k) {
        for (std::size_t at = 0; at <= 17; ++at) {
            std::string text(17, 'a');
            text.insert(at, marks[k]);
            d->setObject(engine::StringObject::create(text),
                         "t" + std::to_string(k) + "_" + std::to_string(at));
            d->setObject(engine::BoolObject::create(true), text);
        }
    }
    // Nested past the depth limit: the deepest print as null.
    engine::ObjectDict* deep = d;
    for (int i = 0; i < engine::Json::kMaxDepth + 2; ++i) {
        engine::ObjectArray* a = engine::ObjectArray::create();
        engine::ObjectDict* next = engine::ObjectDict::create();
        a->addObject(next);
        deep->setObject(a, "deeper");
        deep = next;
    }
    for (const engine::ObjectDict* dict : {engine::ObjectDict::create(), d}) {
        std::string out;
        engine::Json::Writer w(out);
        w.Value(dict, 1);
        EXPECT_EQ(out, engine::Json::PrintDict(dict));
    }
    engine::AutoreleasePool::instance().drain();
}
