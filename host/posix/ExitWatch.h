// The whole status a program gives exit(). A process's exit status keeps only its
// low 8 bits; the status a program passes to exit_group is seen here, where the
// kernel lets a parent watch that one call (a seccomp filter whose listener the
// parent holds). Where it does not, the watch is simply absent.
#pragma once

#include <optional>

namespace host {

/// In a child between fork and exec (only calls that are safe there): makes every
/// exit_group of the program wait for the listener's answer, and sends the listener
/// over `socket`. Nothing is sent when the kernel refuses the filter.
void watchExitInChild(int socket);

/// In the parent: the listener the child sent over `socket`, or -1.
int receiveExitListener(int socket);

/// Takes one waiting exit_group from `listener` and lets it go on; its status, or
/// nothing when none was waiting (the program is gone).
std::optional<int> answerExit(int listener);

}  // namespace host
