// The variable "87" at start-up: the first entry named exactly "87" decides
// by the first character of its value; without one the coprocessor is
// probed, and an x86-64 always has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arithmetic/control.hpp"
#include "arithmetic/ext_real.hpp"
#include "calculator/startup.hpp"
#include "fake_host.hpp"

namespace {

constexpr const char* REFUSAL = "Numeric co-processor required\r\n";

struct VariableRow {
    const char* name;
    std::vector<std::string> environment;
    bool refused;
};

class CoprocessorVariable : public ::testing::TestWithParam<VariableRow> {
protected:
    // The start-up loads the calculator's control word, which unmasks
    // exceptions; the test process goes on under the reset word.
    void TearDown() override { arithmetic::reset_arithmetic(); }
};

std::string row_name(const ::testing::TestParamInfo<VariableRow>& info) { return info.param.name; }

void start() { calculator::start_arithmetic_or_refuse(); }

TEST_P(CoprocessorVariable, DecidesStartUp) {
    const VariableRow& row = GetParam();
    fake_host::reset();
    fake_host::set_environment(row.environment);
    const int code = fake_host::run(start);
    if (row.refused) {
        EXPECT_EQ(code, 255);
        EXPECT_EQ(fake_host::written(1), REFUSAL);
    } else {
        EXPECT_EQ(code, -1);  // returned: the batch would go on
        EXPECT_EQ(fake_host::written(1), "");
        EXPECT_EQ(arithmetic::calculator_control_word(), arithmetic::CW_LATER_GEN);
        // The coprocessor runs the calculator's word with every exception
        // masked (faults are taken from the flags). Bit 6 is reserved and
        // reads back as 1 whatever was loaded, so it is left out.
        EXPECT_EQ(arithmetic::arithmetic_control_word() & ~arithmetic::CW_RESERVED_READS_SET,
                  arithmetic::host_control_word(arithmetic::CW_LATER_GEN));
    }
    // Nothing else is written anywhere, and no input is read.
    for (const fake_host::WriteCall& call : fake_host::write_calls()) EXPECT_EQ(call.handle, 1);
    EXPECT_EQ(fake_host::read_calls(), 0);
}

const VariableRow VARIABLE_ROWS[] = {
    {"unset_probes", {"PATH=/bin", "HOME=/root"}, false},
    {"empty_environment_probes", {}, false},
    {"upper_y", {"87=Y"}, false},
    {"lower_y", {"87=y"}, false},
    {"yes", {"87=yes"}, false},
    {"upper_n", {"87=N"}, true},
    {"empty_value", {"87="}, true},
    {"no", {"87=no"}, true},
    {"blank_before_y", {"87= Y"}, true},  // only the first character counts
    {"first_entry_wins_n_then_y", {"87=N", "87=Y"}, true},
    {"first_entry_wins_y_then_n", {"87=Y", "87=N"}, false},
    // Names that only begin or end with 87 are other variables.
    {"name_870_is_not_87", {"870=N"}, false},
    {"name_870_skipped_before_87", {"870=Y", "87=N"}, true},
    {"name_a87_is_not_87", {"A87=N"}, false},
    {"name_8_is_not_87", {"8=N"}, false},
    {"entry_without_equals_is_not_87", {"87", "87=n"}, true},
    {"found_after_others", {"PATH=/bin", "LANG=C", "87=n"}, true},
};

INSTANTIATE_TEST_SUITE_P(Entries, CoprocessorVariable, ::testing::ValuesIn(VARIABLE_ROWS), row_name);

}  // namespace
