#pragma once
// The kill loop: the runner's monkey (with save marks) is started on one
// profile and killed with SIGKILL at a random moment, again and again. After
// each kill the profile must open as it is (nothing moved aside), every record
// must decode to a JSON object, and no record may be older than the last
// save-all the monkey reported complete: each is either as that save left it
// or stamped later.

#include <iosfwd>

namespace runner {

struct RunnerOptions;

// options.killLoop kills; options.seed (default 1) picks the moments and the
// monkeys' seeds; options.profileDir ("" = a scratch folder, removed after a
// clean loop). Returns 0 when every kill held, 1 otherwise (reported).
int RunKillLoop(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace runner
