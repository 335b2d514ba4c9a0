// Placeholder until the number reader lands.
#include "textnum/number_reader.hpp"
#include "textnum/line_reader.hpp"
namespace textnum {
DecimalConversion decimal_to_ext(const std::uint8_t*, std::size_t) { return DecimalConversion{0, true, 0}; }
ExtReal read_number() { return 0; }
}  // namespace textnum
