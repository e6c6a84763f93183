// Every row of the display table, with the edges where the controller's
// integer formulas, the caps and the zero guards matter.
#include "datalog/live_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/datalog/log_fixtures.h"

namespace {

using datalog::LiveRegisters;
using datalog_test::RegisterValues;

using Shown = std::function<double(const LiveRegisters&)>;

// Builds a reader for one field of gaugeValues through a pointer-to-member, so each row names the
// gauge it checks, e.g. &G::flowDemand.
Shown gauge(double datalog::GaugeValues::*field) {
    return [field](const LiveRegisters& r) { return datalog::gaugeValues(r).*field; };
}
// liveTrace and recordedTrace read entry k of the live or the recorded trace values. They are used
// apart only where the two differ, as for trace 3 with a negative register 5.
Shown liveTrace(int k) {
    return [k](const LiveRegisters& r) { return datalog::liveTraceValues(r)[k]; };
}
Shown recordedTrace(int k) {
    return [k](const LiveRegisters& r) { return datalog::recordedTraceValues(r)[k]; };
}
// For traces that must show the same value live and recorded: checks that the two agree, naming k
// on failure, then returns the live one.
Shown bothTraces(int k) {
    return [k](const LiveRegisters& r) {
        const double live = datalog::liveTraceValues(r)[k];
        EXPECT_EQ(live, datalog::recordedTraceValues(r)[k]) << "trace " << k;
        return live;
    };
}

// One displayed value: its label, how to read it, the registers set (all others 0) and the exact
// value expected.
struct Row {
    std::string what;
    Shown shown;
    RegisterValues registers;
    double expected;
};

TEST(LiveValues, EveryDisplayedValue) {
    using G = datalog::GaugeValues;
    // The trace 5 rows follow |feedback - demand| * 100 / demand truncated toward zero, with
    // register 0 as feedback and register 1 as demand. For example, 133 and 200 give 6700 / 200 =
    // 33. A demand of 0 shows 0, and the result takes the sign of the demand.
    const std::vector<Row> rows = {
        {"demand bar", gauge(&G::flowDemand), {{1, 250}}, 250},
        {"feedback bar, negative", gauge(&G::flowFeedback), {{0, -5}}, -5},
        {"actuator bar half", gauge(&G::actuatorFeedback), {{5, 2048}}, 50.0},
        {"actuator bar 4096", gauge(&G::actuatorFeedback), {{5, 4096}}, 100.0},
        {"actuator bar above 4096", gauge(&G::actuatorFeedback), {{5, 32767}}, 100.0},
        {"actuator bar negative kept", gauge(&G::actuatorFeedback), {{5, -410}}, -410 / 40.96},
        {"position bar", gauge(&G::positionFeedback), {{2, 555}}, 55.5},
        {"position bar above 100", gauge(&G::positionFeedback), {{2, 1001}}, 100.0},
        {"position bar negative kept", gauge(&G::positionFeedback), {{2, -20}}, -2.0},
        {"supply dial", gauge(&G::supplyPressure), {{3, 1234}}, 123.4},
        {"metered dial", gauge(&G::meteredPressure), {{4, 234}}, 23.4},
        {"differential dial", gauge(&G::differentialPressure), {{3, 1234}, {4, 234}}, 100.0},
        {"differential negative", gauge(&G::differentialPressure), {{3, 10}, {4, 25}}, -1.5},
        {"PCD dial", gauge(&G::pcdPressure), {{9, -15}}, -1.5},
        {"slope text",
         [](const LiveRegisters& r) { return datalog::gaugeValues(r).selectedAccelSlope; },
         {{12, 3}},
         3},
        {"software version", gauge(&G::softwareVersion), {{11, 28}}, 2.8},

        {"trace 0 delta P", bothTraces(0), {{3, 1234}, {4, 234}}, 100.0},
        {"trace 1 demand", bothTraces(1), {{1, -300}}, -300},
        {"trace 2 feedback", bothTraces(2), {{0, 32767}}, 32767},
        {"trace 3 4096 or more", bothTraces(3), {{5, 5000}}, 100.0},
        {"trace 3 live keeps negative", liveTrace(3), {{5, -410}}, -410 / 40.96},
        {"trace 3 recorded holds 0", recordedTrace(3), {{5, -410}}, 0.0},
        {"trace 4 positive", bothTraces(4), {{2, 5}}, 0.5},
        {"trace 4 zero", bothTraces(4), {{2, 0}}, 0.0},
        {"trace 4 negative shows 0", bothTraces(4), {{2, -5}}, 0.0},
        {"trace 5 demand 0", bothTraces(5), {{0, 100}, {1, 0}}, 0.0},
        {"trace 5 over", bothTraces(5), {{0, 150}, {1, 100}}, 50.0},
        {"trace 5 truncated", bothTraces(5), {{0, 133}, {1, 200}}, 33.0},
        {"trace 5 negative demand", bothTraces(5), {{0, 0}, {1, -3}}, -100.0},
        {"trace 5 extreme, INT16_MIN divisor", bothTraces(5), {{0, 32767}, {1, -32768}}, -199.0},
        {"trace 5 extreme difference", bothTraces(5), {{0, -32768}, {1, 32767}}, 200.0},
        {"trace 6 reference 0", bothTraces(6), {{2, 500}, {17, 0}}, 0.0},
        // d = 600 - 50 = 550; 55000 / 2048 = 26 (26.9 truncated); 26 / 40.96.
        {"trace 6 integer steps", bothTraces(6), {{2, 600}, {17, 2048}}, 26 / 40.96},
        // d = 0 - 1.00098 truncates to -1; 100 / 41 = 2.
        {"trace 6 d truncated toward 0", bothTraces(6), {{2, 0}, {17, 41}}, 2 / 40.96},
        // d = -1 - 49.976 = -50.976 truncates to -50; 5000 / 2047 = 2.
        {"trace 6 negative d", bothTraces(6), {{2, -1}, {17, 2047}}, 2 / 40.96},
        // d = 32767 + 800; 3356700 / -32768 = -102 (truncated toward 0).
        {"trace 6 INT16_MIN reference", bothTraces(6), {{2, 32767}, {17, -32768}}, -102 / 40.96},
        {"trace 7 integrator", bothTraces(7), {{19, -7}}, -7},
    };
    // Only the registers matter here; the sample's time 0 plays no part.
    for (const Row& row : rows) {
        const LiveRegisters registers = datalog_test::sample(0, row.registers).registers;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so expected values written as
        // expressions such as -410 / 40.96 still match.
        EXPECT_DOUBLE_EQ(row.shown(registers), row.expected) << row.what;
    }
}

TEST(LiveValues, IntegerFormulasOverTheWholeRangeStayDefined) {
    // Runs under UBSan: any overflow or division fault in the controller's
    // integer formulas fails here. The error takes the divisor's sign.
    for (int a = -32768; a <= 32767; a += 257) {
        // The divisors include 0 for the zero guards, ±1, and both range ends. At the range ends a
        // difference such as 32767 - (-32768) = 65535 no longer fits in 16 bits.
        for (int b : {-32768, -32767, -1, 0, 1, 40, 41, 32767}) {
            const auto x = static_cast<std::int16_t>(a);
            const auto y = static_cast<std::int16_t>(b);
            const int flow = datalog::flowErrorPercent(x, y);
            const double position = datalog::positionErrorTrace(x, y);
            // Each result is either 0 or has the divisor's sign; with b = 0, a positive result
            // fails the check.
            EXPECT_TRUE(flow == 0 || (flow > 0) == (b > 0)) << a << " " << b;
            EXPECT_TRUE(position == 0 || (position > 0) == (b > 0)) << a << " " << b;
        }
    }
}

}  // namespace
