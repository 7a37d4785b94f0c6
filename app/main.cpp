// The desktop runner: emberfall [options]; see Runner.h and the README.

#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    runner::RunnerOptions options;
    std::string error;
    if (!runner::ParseRunnerArgs(args, options, &error)) {
        std::cerr << "emberfall: " << error << "\n" << runner::RunnerUsage();
        return 2;
    }
    if (options.help) {
        std::cout << runner::RunnerUsage();
        return 0;
    }
    runner::Runner r(options, runner::GameAppHooks(), std::cout, std::cerr);
    return r.run();
}
