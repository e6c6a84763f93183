#include "sim/default_settings.h"

namespace sim {

namespace {

// Signed settings (the schedule offsets) travel as 16-bit two's complement.
constexpr std::uint16_t word(int value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::array<std::uint16_t, kMaxSettingsWordCount> defaultSettings(int serialNumber, int address) {
    std::array<std::uint16_t, kMaxSettingsWordCount> w{};
    // Sensor calibration: gains and offsets of the LVDT, demand and the
    // three pressure transducers.
    w[0] = 2048;  // stroke_gain
    w[1] = 410;   // stroke_offset
    w[2] = 1000;  // demand_gain
    w[3] = 0;     // demand_offset
    w[4] = 1250;  // pcd_gain
    w[5] = 205;   // pcd_offset
    w[6] = 1250;  // manifold_gain
    w[7] = 204;   // manifold_offset
    w[8] = 1250;  // supply_gain
    w[9] = 203;   // supply_offset
    // PID terms.
    w[10] = 300;   // pos_prop
    w[11] = 40;    // pos_intrgal
    w[12] = 120;   // flow_prop
    w[13] = 25;    // flow_intrgal
    w[14] = 1000;  // freq_gain
    w[15] = 0;     // freq_offset
    w[16] = 2048;  // act_offset
    w[17] = 4000;  // max_flow, PPH
    w[18] = 100;   // min_flow, PPH
    w[19] = word(serialNumber);
    w[20] = word(address);
    w[21] = 4000;  // dac1_gain
    w[22] = 800;   // dac1_offset
    w[23] = 4000;  // dac2_gain
    w[24] = 800;   // dac2_offset
    w[25] = 1;     // calibrated
    // Acceleration schedule: flow = offset + slope x PCD / 100.
    w[26] = 3000;        // accel_slope_1
    w[27] = 200;         // offset1
    w[28] = 1800;        // accel_slope_2
    w[29] = 900;         // offset2
    w[30] = 1200;        // accel_slope_3
    w[31] = word(-150);  // offset3
    w[32] = 450;         // lightoff
    w[33] = 20;          // decel_percent
    w[34] = 5;           // dampening
    w[35] = 0;           // accel_off: schedule on
    w[36] = 0;           // diag
    // Flow linearisation table, points 0 to 4.
    w[37] = 5;  // flow_count
    for (int i = 0; i < 5; ++i) {
        w[38 + i] = word(800 * i);        // flow_count0..4
        w[44 + i] = word(1000 - 15 * i);  // flow_slope0..4
        w[50 + i] = word(12 * i);         // flow_offset0..4
    }
    w[43] = 1000;  // flow_gain
    w[49] = 0;     // flow_offset
    // Feed-forward table, points 0 to 4.
    w[55] = 5;  // fforward_count
    for (int i = 0; i < 5; ++i) {
        w[56 + i] = word(1000 * i);       // fforward_count0..4
        w[62 + i] = word(400 + 650 * i);  // fforward_offset0..4
        w[68 + i] = word(500 + 100 * i);  // fforward_slope0..4
    }
    w[61] = 0;    // fforward_offset
    w[67] = 0;    // fforward_slope
    w[73] = 15;   // hysterisis, 0.1 %
    w[74] = 50;   // start_flow, 0.1 %
    w[75] = 150;  // min_press, psig
    // 76 save_data_command and 77-80 the test words stay 0.
    // Flow table points 5 to 10 and feed-forward points 5 to 10.
    for (int i = 5; i <= 10; ++i) {
        w[81 + i - 5] = word(800 * i);         // flow_count5..10
        w[87 + i - 5] = word(1000 - 15 * i);   // flow_slope5..10
        w[93 + i - 5] = word(12 * i);          // flow_offset5..10
        w[99 + i - 5] = word(1000 * i);        // fforward_count5..10
        w[105 + i - 5] = word(400 + 650 * i);  // fforward_offset5..10
        w[111 + i - 5] = word(500 + 100 * i);  // fforward_slope5..10
    }
    w[117] = 10;  // flow_derivative
    w[118] = 40;  // min_dp
    w[119] = 0;   // spare1
    return w;
}

}  // namespace sim
