# The table of scripts/bench.sh from the outputs of intro_frames, intro_renderer_limit,
# intro_startup and the capture throughput lines, in that order. Run with -v budget=16.6667.
# Sizes in MB are 10^6 bytes.
FNR == 1 { file++ }
file == 1 && $1 == "frames" {
  part[++n] = $2; frames[$2] = $3; cm[$2] = $6; cp[$2] = $7; fm[$2] = $12; fp[$2] = $13; lo[$2] = $16
}
file == 1 && $1 == "memory" { rss = $3 * 1024; heap = $5 * 1024; music = $7; pictures = $9; kept = $11 * 1024 }
file == 2 && $1 == "limit" { lm[$2] = $7; lc[$2] = $8; here[$2] = $10; same[$2] = $5 "/" $4 }
file == 3 && $1 == "startup" { st = $5; od = $7; empty = $13 * 1024; bare = $15 * 1024; noGL = $16 * 1024 }
file == 4 { cap = cap "  " $0 "\n" }
function verdict(ok) { return ok ? "met" : "MISSED" }
function mb(bytes) { return bytes / 1e6 }
END {
  print "| Part | Logic+submission CPU ms, median / p99 (logic alone p99) | p99 of budget | Finished frame ms, median / p99 | Median of budget | Renderer limit ms (its submission CPU) | Same pixels | Ours / limit |"
  print "|---|---|---|---|---|---|---|---|"
  worstLogic = 0; worstRatio = 0
  for (i = 1; i <= n; i++) {
    p = part[i]
    ratio = (lm[p] > 0) ? here[p] / lm[p] : 0
    if (cp[p] / budget > worstLogic) worstLogic = cp[p] / budget
    if (ratio > worstRatio) worstRatio = ratio
    printf "| %s | %.2f / %.2f (%.2f) | %.0f %% | %.1f / %.1f | %.0f %% | %.1f (%.2f) | %s | %.2f |\n", p, cm[p], cp[p], lo[p],
           100 * cp[p] / budget, fm[p], fp[p], 100 * fm[p] / budget, lm[p], lc[p], same[p], ratio
  }
  printf "\n%d frames timed per part; the renderer limit and 'ours' beside it come from a second run that\n", frames[part[1]]
  print "records every tenth frame and replays it five times (ours / limit compares the two medians of that run)."
  printf "\nGoal logic+submission p99 < 10 %% of the budget: worst %.0f %% -> %s\n", 100 * worstLogic, verdict(worstLogic < 0.10)
  printf "Goal finished frame <= 1.15 x the renderer limit: worst %.2f -> %s\n", worstRatio, verdict(worstRatio <= 1.15)
  printf "Start-up to the first presented frame: %.0f ms; oggdec decoding the same track: %.0f ms; ratio %.2f (goal < 1.2) -> %s\n",
         st, od, st / od, verdict(st / od < 1.2)
  decoded = music + pictures
  printf "Decoded data: music %.1f MB + pictures %.1f MB = %.1f MB\n", mb(music), mb(pictures), mb(decoded)
  printf "Peak resident memory of the run (every part drawn with GL): %.0f MB = %.1f x decoded (goal < 1.5) -> %s\n",
         mb(rss), rss / decoded, verdict(rss / decoded < 1.5)
  printf "  an empty GL process (EGL context, one cleared frame) peaks at %.0f MB; the allocator's peak while drawing: %.0f MB\n",
         mb(empty), mb(heap)
  printf "  ours, without GL: start-up peak %.1f MB above a bare process = %.2f x decoded; kept after start-up %.1f MB = %.2f x decoded\n",
         mb(noGL - bare), (noGL - bare) / decoded, mb(kept), kept / decoded
  printf "Capture throughput:\n%s", cap
}
