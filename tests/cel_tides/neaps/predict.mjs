// Predictions of @neaps/tide-predictor for the tide module's comparisons.
// stdin: {"constituents": [{"name", "amplitude" (m), "phase" (degrees)}], "offset" (m),
//         "start", "end" (ISO times, UTC), "step" (seconds), "repeat" (timing runs, optional),
//         "count" (make the station up to this many constituents, optional)}
// stdout: {"heights": [...], "extremes": [{"time" (s since 1970), "level", "high"}], "ms"}
// Node factors by Schureman's formulas. The extremes are the turns of the predictor's own
// five-minute timeline, each placed by the parabola through its three samples (the predictor's
// extremes come from a ten-minute grid, too coarse to compare times within minutes).
import { createTidePredictor, constituents } from "@neaps/tide-predictor";

// Made up to `count` constituents with more of the predictor's own (for timing only).
function fill(list, count) {
  const seen = new Set(list.map((c) => constituents[c.name]));
  for (const name of Object.keys(constituents)) {
    if (list.length >= count) break;
    if (seen.has(constituents[name]) || /^Z/.test(name)) continue;
    seen.add(constituents[name]);
    list.push({ name, amplitude: 0.01, phase: (list.length * 37) % 360 });
  }
  return list;
}

let input = "";
process.stdin.on("data", (chunk) => (input += chunk));
process.stdin.on("end", () => {
  const q = JSON.parse(input);
  if (q.count) fill(q.constituents, q.count);
  const start = new Date(q.start), end = new Date(q.end);
  const make = () => createTidePredictor(q.constituents, { offset: q.offset, nodeCorrections: "schureman" });
  const out = {};
  if (q.repeat) {
    make().getTimelinePrediction({ start, end, timeFidelity: q.step });
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < q.repeat; ++i) make().getTimelinePrediction({ start, end, timeFidelity: q.step });
    out.ms = Number(process.hrtime.bigint() - t0) / 1e6 / q.repeat;
  } else {
    out.heights = make().getTimelinePrediction({ start, end, timeFidelity: q.step }).map((p) => p.level);
    const fine = make().getTimelinePrediction({ start, end, timeFidelity: 300 });
    out.extremes = [];
    for (let i = 1; i + 1 < fine.length; ++i) {
      const [a, b, c] = [fine[i - 1].level, fine[i].level, fine[i + 1].level];
      const high = b > a && b >= c, low = b < a && b <= c;
      if (!high && !low) continue;
      const bend = a - 2 * b + c;
      const x = bend === 0 ? 0 : (a - c) / (2 * bend);
      out.extremes.push({ time: fine[i].time.getTime() / 1000 + x * 300, level: b - (a - c) * x / 4, high });
    }
  }
  process.stdout.write(JSON.stringify(out));
});
