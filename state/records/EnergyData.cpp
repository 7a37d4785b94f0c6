/*
 * Describes the chest and unlock record as one table of names, members, defaults and ranges, and
 * adds by hand what a constant table cannot hold: a default taken from the clock, and the time
 * stamps set before storing. Those stamps go into both the fields and the dictionary, so that the
 * two agree.
 */
#include "state/records/EnergyData.h"

#include <cmath>

#include "platform/core/Clock.h"

FieldTable<EnergyData> EnergyData::Fields() {
    using E = EnergyData;
    static constexpr RecordField<E> fields[] = {
        {"nEnergyMAX", &E::nEnergyMAX, 1, Within(1)},
        {"nNowEnergy", &E::nNowEnergy, 0, Within(0)},
        {"nDelayTime", &E::nDelayTime, 10800, Within(0)},
        {"nNowTimeSec", &E::nNowTimeSec, 0, Within(0)},
        {"nLastPrevTime", &E::nLastPrevTime, 0.0},  // the clock at creation, below
        {"nLastPrevTimeSec", &E::nLastPrevTimeSec, 0},
        {"bIapDouble", &E::bIapDouble, true},
        {"bRich1", &E::bRich1, false},
        {"bRich2", &E::bRich2, false},
        {"bRich3", &E::bRich3, false},
        {"bHealTimeOne", &E::bHealTimeOne, false},
        {"nMinusDelaySkill", &E::nMinusDelaySkill, 0, Within(0)},
        {"bDDworf", &E::bDDworf, false},
        {"version", &E::version, 6},
        {"bFS", &E::bFS, false},
        {"bFL", &E::bFL, false},
        {"bICE", &E::bICE, false},
        {"bIGuide", &E::bIGuide, false},
        {"bHasDouble", &E::bHasDouble, false},
        {"bIsDouble", &E::bIsDouble, false},
        {"bHasMana", &E::bHasMana, false},
        {"bChestUpgrade", &E::bChestUpgrade, false},
        {"bHasP", &E::bHasP, false},
    };
    static_assert(SoundFields(fields));
    return fields;
}

// Replaces the table's 0.0 with the current time, because the catch-up counts from this value and
// would otherwise span all the time since the clock's zero.
void EnergyData::PutDefaultExtras(engine::ObjectDict* dict) {
    Commons::SetDoubleForDictionary("nLastPrevTime", static_cast<double>(engine::WallClock::now()), dict);
}

// A field of 1700.9 goes in as 1700, while the field itself keeps its fraction.
void EnergyData::AfterDataToDic() {
    // Written as its integer part.
    Commons::SetDoubleForDictionary("nLastPrevTime", std::trunc(nLastPrevTime), pDataDic);
}

void EnergyData::BeforeStore(double now) {
    nLastPrevTimeSec = nNowTimeSec;
    nLastPrevTime = now;
    // Unlike AfterDataToDic, this writes the time with its fraction.
    Commons::SetDoubleForDictionary("nLastPrevTime", now, pDataDic);
    Commons::SetIntForDictionary("nLastPrevTimeSec", nNowTimeSec, pDataDic);
}
