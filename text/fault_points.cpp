#include "text/fault_points.h"

#include <atomic>

namespace yz {

namespace {

// Per point: the passes still to go through before one fails; -1: disarmed.
std::atomic<int> g_passesLeft[static_cast<int>(FaultPoint::kCount)] = {-1, -1, -1, -1, -1};

std::atomic<int>& Left(FaultPoint point) { return g_passesLeft[static_cast<int>(point)]; }

}  // namespace

void ArmFault(FaultPoint point, int passesFirst) { Left(point).store(passesFirst < 0 ? -1 : passesFirst); }

void DisarmFault(FaultPoint point) { Left(point).store(-1); }

bool FaultDue(FaultPoint point) {
    std::atomic<int>& left = Left(point);
    int n = left.load(std::memory_order_relaxed);
    while (n >= 0) {
        // 0: this pass fails and the point is disarmed.
        if (left.compare_exchange_weak(n, n - 1)) return n == 0;
    }
    return false;
}

}  // namespace yz
