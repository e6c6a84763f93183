/*
 * Checks sim::LiveDynamics, which turns elapsed time and PlantSettings into live register values.
 * demandAt gives the cycling flow demand. advanceTo moves the plant to an absolute time, and the
 * flow follows the demand with lag, held back by the acceleration schedule unless accelOff is set.
 * The result must depend only on the target time, and values that do not fit in 16 bits must
 * clamp.
 */
#include "sim/live_dynamics.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using sim::LiveDynamics;
using sim::PlantSettings;
using std::chrono::milliseconds;

// Reads entry r of registers(28) as a signed 16-bit value, so a negative register reads as
// negative.
int reg(const LiveDynamics& d, int r) {
    return static_cast<std::int16_t>(d.registers(28)[static_cast<std::size_t>(r)]);
}

// accelOff turns the acceleration schedule off: the selected slope then reads 0 and the accel-off
// state reads 1.
PlantSettings scheduleOff() {
    PlantSettings plant;
    plant.accelOff = true;
    return plant;
}

TEST(LiveDynamics, StartsSettledAtIdleWithPlausibleValues) {
    const PlantSettings plant;  // 100 to 4000 PPH
    LiveDynamics d(plant);
    d.advanceTo(milliseconds(5000), plant);
    EXPECT_EQ(reg(d, sim::kFlowDemandRegister), 490);  // 10 % of the span above min
    EXPECT_NEAR(reg(d, sim::kFlowFeedbackRegister), 490, 2);
    EXPECT_EQ(d.registers(26)[sim::kSoftwareVersionRegister], 26);
    // Position in 0.1 %, actuator and reference in 1/40.96 %: all about 12 %.
    EXPECT_NEAR(reg(d, sim::kPositionFeedbackRegister), 122, 2);
    EXPECT_NEAR(reg(d, sim::kActuatorFeedbackRegister), 502, 3);
    EXPECT_NEAR(reg(d, sim::kPositionReferenceRegister), 502, 3);
    // Supply and metered pressures each stand high, but their difference is held near 412.
    const int supply = reg(d, sim::kSupplyPressureRegister);
    const int metered = reg(d, sim::kMeteredPressureRegister);
    EXPECT_GT(supply, 8000);
    EXPECT_GT(metered, 7000);
    EXPECT_NEAR(supply - metered, 412, 2);
    EXPECT_NEAR(reg(d, sim::kPcdPressureRegister), 320, 2);
    EXPECT_GE(reg(d, sim::kSelectedSlopeRegister), 1);
}

TEST(LiveDynamics, DemandRunsThroughItsCycle) {
    const PlantSettings plant;
    struct Case {
        int ms;
        double demand;
    };
    // With the default 100 to 4000 span, 490 is 10 % and 2440 is 60 % of the span above min. 3610
    // is 90 %, and 1465 lies halfway from 490 to 2440. The cycle repeats every 90000 ms, so 130000
    // ms gives the same value as 40000 ms.
    const Case cases[] = {
        {0, 490},      {17500, 1465},  // halfway up the ramp
        {30000, 2440}, {40000, 3610},  // hold, then the step up
        {55000, 1465}, {72500, 977.5}, {85000, 490}, {90000 + 40000, 3610},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LiveDynamics::demandAt(milliseconds(c.ms), plant), c.demand) << c.ms;
    }
}

TEST(LiveDynamics, FlowFollowsAStepWithLagAndSettles) {
    const PlantSettings plant = scheduleOff();
    LiveDynamics d(plant);
    d.advanceTo(milliseconds(35000), plant);  // settled at 60 % of the span
    int previous = reg(d, sim::kFlowFeedbackRegister);
    EXPECT_NEAR(previous, 2440, 10);
    // In 100 ms steps after the demand steps up, flow never drops. The first sample stays under
    // 2600, which shows lag instead of a jump.
    for (int ms = 35100; ms <= 38000; ms += 100) {
        d.advanceTo(milliseconds(ms), plant);
        const int flow = reg(d, sim::kFlowFeedbackRegister);
        EXPECT_GE(flow, previous) << ms;
        if (ms == 35100) {
            EXPECT_LT(flow, 2600) << "no lag";
        }
        previous = flow;
    }
    // By 38000 ms the flow is within 40 of the 3610 demand.
    EXPECT_NEAR(previous, 3610, 40);
    EXPECT_EQ(reg(d, sim::kSelectedSlopeRegister), 0);
    EXPECT_EQ(reg(d, sim::kAccelOffStateRegister), 1);
}

TEST(LiveDynamics, AccelerationScheduleHoldsBackAClimb) {
    const PlantSettings on;
    const PlantSettings off = scheduleOff();
    LiveDynamics limited(on);
    LiveDynamics free(off);
    // At the same moment in the climb, the scheduled plant trails the free one by more than 100.
    // Its flow reference sits below the demand and slope 1, 2 or 3 governs.
    limited.advanceTo(milliseconds(35800), on);
    free.advanceTo(milliseconds(35800), off);
    const int limitedFlow = reg(limited, sim::kFlowFeedbackRegister);
    EXPECT_LT(limitedFlow + 100, reg(free, sim::kFlowFeedbackRegister));
    EXPECT_LT(reg(limited, sim::kFlowReferenceRegister), reg(limited, sim::kFlowDemandRegister));
    EXPECT_GE(reg(limited, sim::kSelectedSlopeRegister), 1);
    EXPECT_LE(reg(limited, sim::kSelectedSlopeRegister), 3);
    // Not a ceiling: the climb reaches the demand a little later.
    limited.advanceTo(milliseconds(45000), on);
    EXPECT_NEAR(reg(limited, sim::kFlowFeedbackRegister), 3610, 40);
}

TEST(LiveDynamics, ScheduleLimitPicksTheGoverningSlope) {
    const PlantSettings plant;  // slopes 3000/1800/1200, offsets 200/900/-150, light-off 450
    EXPECT_EQ(sim::scheduleLimit(10, plant).slope, 1);  // 500 < 1080
    EXPECT_DOUBLE_EQ(sim::scheduleLimit(10, plant).flow, 500);
    EXPECT_EQ(sim::scheduleLimit(150, plant).slope, 2);  // 4700 vs 3600, above 1650
    // Raising the third offset to 5000 makes slope 3 govern at 150.
    PlantSettings steepThird = plant;
    steepThird.offsets[2] = 5000;
    EXPECT_EQ(sim::scheduleLimit(150, steepThird).slope, 3);
    // With flat slopes and offsets all below light-off, the limit is raised to the light-off value
    // of 450.
    PlantSettings flat = plant;
    flat.slopes = {0, 0, 0};
    flat.offsets = {100, 200, 50};
    EXPECT_DOUBLE_EQ(sim::scheduleLimit(100, flat).flow, 450);  // the light-off floor
}

// One jump to 41003 ms and 7 ms steps to the same time must give identical registers.
TEST(LiveDynamics, ResultDoesNotDependOnHowTimeIsSplit) {
    const PlantSettings plant;
    LiveDynamics oneJump(plant);
    LiveDynamics manySteps(plant);
    oneJump.advanceTo(milliseconds(41003), plant);
    for (int ms = 7; ms < 41003; ms += 7) {
        manySteps.advanceTo(milliseconds(ms), plant);
    }
    manySteps.advanceTo(milliseconds(41003), plant);
    EXPECT_EQ(oneJump.registers(28), manySteps.registers(28));
}

TEST(LiveDynamics, LargeFlowLimitsClampInsteadOfWrapping) {
    PlantSettings plant = scheduleOff();
    // A max flow of 60000 cannot fit a signed 16-bit register, so demand and feedback clamp at
    // 32767 instead of wrapping negative.
    plant.maxFlow = 60000;
    LiveDynamics d(plant);
    d.advanceTo(milliseconds(45000), plant);
    EXPECT_EQ(reg(d, sim::kFlowDemandRegister), 32767);
    EXPECT_EQ(reg(d, sim::kFlowFeedbackRegister), 32767);

    PlantSettings reversed = scheduleOff();
    reversed.maxFlow = 100;
    // Min and max given the wrong way round give the same 490 idle demand as the normal order.
    reversed.minFlow = 4000;  // swapped limits still give a sensible range
    EXPECT_DOUBLE_EQ(LiveDynamics::demandAt(milliseconds(0), reversed), 490);
    // A span of zero keeps flow and actuator at 0.
    PlantSettings none = scheduleOff();
    none.maxFlow = 0;
    none.minFlow = 0;
    LiveDynamics idle(none);
    idle.advanceTo(milliseconds(40000), none);
    EXPECT_EQ(reg(idle, sim::kFlowFeedbackRegister), 0);
    EXPECT_EQ(reg(idle, sim::kActuatorFeedbackRegister), 0);
}

}  // namespace
