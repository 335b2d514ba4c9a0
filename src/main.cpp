#include "calculator/commands.hpp"

int main() { calculator::run_batch(); }
