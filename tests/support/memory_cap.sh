#!/bin/sh
# Runs a program with its address space capped: memory_cap.sh <KiB> <program> [arguments...]
cap=$1
shift
ulimit -v "$cap" || exit 1
exec "$@"
