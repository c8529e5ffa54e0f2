# The table of scripts/bench.sh from the outputs of intro_frames, intro_renderer_limit,
# intro_startup, the capture throughput lines, intro_whole_run --memory, intro_whole_run
# --agreement and bench_pixman_vs_spans, in that order (any may be empty). Run with
# -v budget=16.6667. Sizes in MB are 10^6 bytes.
BEGIN { for (i = 1; i < ARGC; i++) index_of[ARGV[i]] = i }
{ file = index_of[FILENAME] }
file == 1 && $1 == "frames" {
  part[++n] = $2; frames[$2] = $3; cm[$2] = $6; cp[$2] = $7; fm[$2] = $12; fp[$2] = $13; lo[$2] = $16
}
file == 1 && $1 == "cpuframes" {
  if (!($2 in cfm)) cpart[++cn] = $2
  cframes[$2] = $3; ccm[$2] = $6; ccp[$2] = $7; cfm[$2] = $12; cfp[$2] = $13; clo[$2] = $16
  cam[$2] = ($20 == "") ? "-" : $20; cap99[$2] = ($21 == "") ? "-" : $21
}
file == 1 && $1 == "cpudriver" { threads = $3; cpuPartsRss = $5 * 1024 }
file == 1 && $1 == "memory" { rss = $3 * 1024; heap = $5 * 1024; music = $7; pictures = $9; kept = $11 * 1024 }
file == 2 && $1 == "limit" { lm[$2] = $7; lc[$2] = $8; here[$2] = $10; same[$2] = $5 "/" $4 }
file == 3 && $1 == "startup" {
  st = $5; od = $7; empty = $13 * 1024; bare = $15 * 1024; noGL = $16 * 1024; glst = $18
}
file == 4 { cap = cap "  " $0 "\n"; caplines[++capn] = $0 }
file == 5 && $1 == "wholerun" {
  wframes = $3; wsec = $5; wexit = $7; wmed = $9; wp99 = $11; wmax = $13; wpart = $15; wpartp99 = $17
  wrss = $19 * 1024; wbare = $21 * 1024
}
file == 6 && $1 == "agreement" {
  aevery = $3; an = $5; ashare = $7; ashareAt = $9 " (" $10 ")"; amean = $12; ameanAt = $14 " (" $15 ")"
  aavgShare = $17; aavgMean = $19; abelow = $21
}
file == 7 && $1 == "pixman" { px = px "  " $0 "\n" }
file == 7 && $1 ~ /^BM_/ { px = px "  " $1 ": " $2 " " $3 " wall, " $4 " " $5 " CPU\n" }
function verdict(ok) { return ok ? "met" : "MISSED" }
function mb(bytes) { return bytes / 1e6 }
END {
  decoded = music + pictures
  if (cn > 0) {
    printf "CPU driver (%d drawing threads) beside OpenGL, the same frames in the same run:\n\n", threads
    print "| Part | CPU driver: finished frame ms, median / p99 | p99 of budget | CPU driver: main thread CPU ms, median / p99 (logic alone p99) | CPU driver: all threads' CPU ms, median / p99 | OpenGL: finished frame ms, median / p99 | OpenGL / CPU driver (medians) |"
    print "|---|---|---|---|---|---|---|"
    worstCpu = 0; worstCpuPart = ""
    for (i = 1; i <= cn; i++) {
      p = cpart[i]
      if (cfp[p] > worstCpu) { worstCpu = cfp[p]; worstCpuPart = p }
      speed = (cfm[p] > 0 && fm[p] > 0) ? sprintf("%.0f x", fm[p] / cfm[p]) : "-"
      glcol = (p in fm) ? sprintf("%.1f / %.1f", fm[p], fp[p]) : "-"
      printf "| %s | %.2f / %.2f | %.0f %% | %.2f / %.2f (%.2f) | %s / %s | %s | %s |\n", p, cfm[p], cfp[p], 100 * cfp[p] / budget,
             ccm[p], ccp[p], clo[p], cam[p], cap99[p], glcol, speed
    }
    printf "\n%d frames timed per part with the CPU driver, %d with OpenGL.\n\n", cframes[cpart[1]], frames[part[1]]
    printf "Goal every part's p99 finished frame < 8 ms with the CPU driver: worst %.2f ms (%s) -> %s\n", worstCpu,
           worstCpuPart, verdict(worstCpu < 8)
    if (cfm["scene3"] > 0 && fm["scene3"] > 0)
      printf "Goal scene 3 at least 40 x faster than OpenGL (Mesa): %.2f ms against %.1f ms, %.0f x -> %s\n", cfm["scene3"],
             fm["scene3"], fm["scene3"] / cfm["scene3"], verdict(fm["scene3"] / cfm["scene3"] >= 40)
    if (st > 0)
      printf "Goal start-up to the first presented frame (CPU driver) <= 1.2 x oggdec: %.0f ms against %.0f ms, %.2f -> %s (OpenGL: %.0f ms, %.2f)\n",
             st, od, st / od, verdict(st / od <= 1.2), glst, glst / od
    if (wrss > 0)
      printf "Goal peak resident memory of a whole run (CPU driver) <= 1.5 x decoded (%.1f MB): %.1f MB = %.2f x -> %s (%.1f MB = %.2f x above the bare process's %.1f MB)\n",
             mb(decoded), mb(wrss), wrss / decoded, verdict(wrss / decoded <= 1.5), mb(wrss - wbare), (wrss - wbare) / decoded, mb(wbare)
    if (noGL > 0 && decoded > 0)
      printf "Goal our own start-up peak (no drawing, above a bare process; median of the runs) <= 1.1 x decoded (%.2f MB): %.2f MB = %.3f x -> %s\n",
             mb(1.1 * decoded), mb(noGL - bare), (noGL - bare) / decoded, verdict((noGL - bare) / decoded <= 1.1)
    if (wframes > 0)
      printf "Whole run drawn by the CPU driver: %d frames in %.1f s, exit code %d; every frame's wall time median %.2f ms, p99 %.2f ms, worst %.2f ms; worst part's p99 %.2f ms (%s)\n",
             wframes, wsec, wexit, wmed, wp99, wmax, wpartp99, wpart
    if (an > 0)
      printf "Agreement over the whole run (every %d-th frame, %d frames): worst share within 2 levels %.4f %% at frame %s, worst mean difference %.4f at frame %s; averages %.4f %% and %.4f; frames below the goal (99.5 %%, 0.5): %d -> %s\n",
             aevery, an, ashare, ashareAt, amean, ameanAt, aavgShare, aavgMean, abelow, verdict(abelow == 0)
    for (i = 1; i <= capn; i++) {
      l = caplines[i]
      if (match(l, /\(([0-9.]+)x real time/)) {
        x = substr(l, RSTART + 1, RLENGTH - 1) + 0
        if (l ~ /y4m/) printf "Goal capture to y4m >= 5 x real time: %.2f x -> %s\n", x, verdict(x >= 5)
        if (l ~ /png/) printf "Goal capture to PNG >= 1 x real time: %.2f x -> %s\n", x, verdict(x >= 1)
      }
    }
    print ""
    print "OpenGL (Mesa's software renderer) in detail:"
    print ""
  }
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
  printf "\nOpenGL: logic+submission p99 < 10 %% of the budget: worst %.0f %% -> %s\n", 100 * worstLogic, verdict(worstLogic < 0.10)
  printf "OpenGL: finished frame <= 1.15 x the renderer limit: worst %.2f -> %s\n", worstRatio, verdict(worstRatio <= 1.15)
  printf "Decoded data: music %.1f MB + pictures %.1f MB = %.1f MB\n", mb(music), mb(pictures), mb(decoded)
  printf "Peak resident memory of intro_frames (its parts drawn by the CPU driver, then by GL): %.0f MB after the CPU driver's parts, %.0f MB at the end = %.1f x decoded\n",
         mb(cpuPartsRss), mb(rss), rss / decoded
  printf "  an empty GL process (EGL context, one cleared frame) peaks at %.0f MB; the allocator's peak while drawing: %.0f MB\n",
         mb(empty), mb(heap)
  printf "  ours, without any drawing: start-up peak %.1f MB above a bare process = %.2f x decoded; left in the allocator's heap after start-up %.1f MB (the decoded track has memory of its own)\n",
         mb(noGL - bare), (noGL - bare) / decoded, mb(kept)
  printf "Capture throughput:\n%s", cap
  if (px != "") printf "pixman against our span kernels (bench_pixman_vs_spans):\n%s", px
}
