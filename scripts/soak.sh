#!/usr/bin/env bash
echo "soak: not built yet" >&2
exit 1
