#!/usr/bin/env bash
echo "fuzz: not built yet" >&2
exit 1
