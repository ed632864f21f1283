#!/bin/bash
# In the `make test-kernel` guest, not a test: the hidraw exchange benchmark on the kernel model
# and on the real kernel (a uhid device), side by side. Run with
#   bash scripts/kernel/run-tests.sh BUILD bench
set -u
"$QV742_BUILD_DIR/bench/bench_hidraw_exchange" --benchmark_min_time=2
