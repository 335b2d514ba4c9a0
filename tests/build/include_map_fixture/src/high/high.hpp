#include "low/low.hpp"
#include "low/inner/inner.hpp"
