// The balance report: DIR/summary.json (the numbers) and DIR/index.html, one self-contained page
// with the plotting library (plotly.js, third_party/plotly-cartesian) inlined, so it opens from
// disk with no network. Charts: win rate per level and policy with its 95 % interval (the
// difficulty curve across the catalogue), score distribution, seconds per phase, logs lost per
// hazard kind.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Balance.h"
#include "engine/platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// This path is relative to a third_party folder. FindLibrary joins it to each such folder it
// tries, so moving the library within third_party means changing only this line.
constexpr const char* kLibrary = "plotly-cartesian/plotly-cartesian.min.js";

// The library is found the way the content is: inside an installed content folder
// (PREFIX/share/timberyard/third_party), beside a content folder, else in the source tree the
// program was built from.
fs::path FindLibrary(const std::string& contentDir, std::string& looked) {
    // Candidates are kept in the order they are tried, and the first one that exists wins. A
    // library shipped with the content is therefore taken before the source tree's.
    std::vector<fs::path> places;
    // An empty folder name is skipped, because joining it would give a relative path and the
    // search would then depend on the current folder.
    if (!contentDir.empty()) {
        fs::path content = fs::path(contentDir).lexically_normal();
        // Normalising keeps a trailing slash, and "/a/content/" then has an empty filename. Taking
        // the parent turns it into "/a/content". Without this step the parent_path() two lines
        // down would give "/a/content" again, and the library beside the content folder, in
        // "/a/third_party", would not be tried.
        if (content.filename().empty()) content = content.parent_path();
        places.push_back(content / "third_party" / kLibrary);
        places.push_back(content.parent_path() / "third_party" / kLibrary);
    }
    // The build folder's path is fixed at compile time, so this entry needs no content folder and
    // the list is never empty.
    places.push_back(fs::path(TIMBERYARD_THIRD_PARTY_DIR) / kLibrary);
    for (const fs::path& p : places) {
        // On a match, `looked` holds just the places that failed before it. The caller reads that
        // text when nothing was found at all.
        if (fs::exists(p)) return p;
        looked += (looked.empty() ? "" : ", ") + p.string();
    }
    // An empty path means not found, and `looked` then names every place tried, separated by
    // commas.
    return {};
}

// Text placed inside a <script> element must not close it early.
std::string ForScript(std::string text) {
    // "</script>" becomes "<\/script>". Inside a JavaScript or JSON string the escaped slash still
    // reads as a plain slash, so the value stays the same while the HTML parser no longer sees a
    // closing tag. For "</b>" the match is at 0, three characters are written there, and the
    // search goes on at 3, just past them.
    for (size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3) text.replace(at, 2, "<\\/");
    return text;
}

// The page template holds two marks, LIBRARY and SUMMARY, which WriteReport swaps for real text;
// both must stay in it. The script reads the summary's fields by name (groups, winRate,
// winRateLow, scores, phaseSeconds, lostPerRun and so on), so renaming one in the JSON means
// changing it here too. Rates arrive as fractions and pct() rounds them to a tenth of a percent:
// 0.4567 becomes 45.7. Error bars are distances from the rate, not its bounds: a rate of 0.5 with
// a high bound of 0.763 draws a bar of 26.3 upwards.
const char* kPage = R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Timberyard balance report</title>
<style>
  body { font-family: sans-serif; margin: 24px; color: #222; max-width: 1160px; }
  h1 { font-size: 22px; margin-bottom: 4px; }
  .note { color: #666; font-size: 13px; margin-top: 0; }
  .chart { width: 100%; height: 380px; margin: 12px 0 24px; }
  table { border-collapse: collapse; font-size: 13px; }
  th, td { border-bottom: 1px solid #ddd; padding: 3px 8px; text-align: right; }
  th:first-child, td:first-child, th:nth-child(2), td:nth-child(2) { text-align: left; }
  #errors { color: #b00; }
</style>
<script>
// Anything that goes wrong while the page draws is listed at its top (and read by the tests).
window.reportErrors = [];
function reportError(text) {
  window.reportErrors.push(String(text));
  var box = document.getElementById('errors');
  if (box) box.textContent = window.reportErrors.join('\n');
}
window.addEventListener('error', function (e) { reportError(e.message); });
window.addEventListener('unhandledrejection', function (e) { reportError(e.reason); });
var consoleError = console.error;
console.error = function () { reportError(Array.prototype.join.call(arguments, ' ')); consoleError.apply(console, arguments); };
</script>
<script>/*LIBRARY*/</script>
</head>
<body>
<h1>Timberyard balance report</h1>
<p class="note" id="overview"></p>
<pre id="errors"></pre>
<div class="chart" id="winrate"></div>
<div class="chart" id="score"></div>
<div class="chart" id="phases"></div>
<div class="chart" id="lost"></div>
<h2>Per level and policy</h2>
<table id="table"><thead><tr><th>level</th><th>policy</th><th>runs</th><th>win</th><th>lose</th>
<th>stalled</th><th>crashed</th><th>win rate</th><th>95% interval</th><th>score p10 / p50 / p90</th>
<th>seconds p10 / p50 / p90</th></tr></thead><tbody></tbody></table>
<script>
const summary = /*SUMMARY*/;
(function () {
  const groups = summary.groups;
  const label = g => g.scene + (g.levelNumber === null ? '' : ' #' + g.levelNumber);
  const levels = [...new Set(groups.map(label))];
  const policies = [...new Set(groups.map(g => g.policy))];
  const of = p => groups.filter(g => g.policy === p);
  const pct = x => Math.round(x * 1000) / 10;
  const common = { margin: { t: 48, r: 16, b: 80, l: 64 },
                   legend: { orientation: 'h', y: 1.12, traceorder: 'normal' } };
  const config = { displayModeBar: false, responsive: true };
  document.getElementById('overview').textContent =
    summary.runs + ' runs, ' + levels.length + ' levels, policies: ' + policies.join(', ') + '.';

  Plotly.newPlot('winrate', policies.map(p => ({
    type: 'scatter', mode: 'lines+markers', name: p, x: of(p).map(label), y: of(p).map(g => pct(g.winRate)),
    error_y: { type: 'data', symmetric: false, array: of(p).map(g => pct(g.winRateHigh - g.winRate)),
               arrayminus: of(p).map(g => pct(g.winRate - g.winRateLow)) }
  })), Object.assign({}, common, {
    title: { text: 'Win rate per level (95% Wilson interval)' },
    xaxis: { categoryorder: 'array', categoryarray: levels },
    yaxis: { title: { text: 'win rate (%)' }, range: [-5, 105] }
  }), config);

  Plotly.newPlot('score', policies.map(p => ({
    type: 'box', name: p, boxpoints: false,
    x: of(p).flatMap(g => g.scores.map(() => label(g))), y: of(p).flatMap(g => g.scores)
  })), Object.assign({}, common, {
    title: { text: 'Score per level (feet; losses score 0)' }, boxmode: 'group',
    xaxis: { categoryorder: 'array', categoryarray: levels }, yaxis: { title: { text: 'score' } }
  }), config);

  const pairs = [groups.map(label), groups.map(g => g.policy)];
  const phaseNames = { first: 'phase one', second: 'phase two', third: 'phase three' };
  Plotly.newPlot('phases', Object.keys(phaseNames).map(k => ({
    type: 'bar', name: phaseNames[k], x: pairs, y: groups.map(g => g.phaseSeconds[k].median)
  })), Object.assign({}, common, {
    title: { text: 'Seconds per phase (median of the won and lost runs)' }, barmode: 'stack',
    yaxis: { title: { text: 'game seconds' } }
  }), config);

  const hazards = { fire: 'fire', pit: 'pits', deadzone: 'beside the track' };
  Plotly.newPlot('lost', Object.keys(hazards).map(k => ({
    type: 'bar', name: hazards[k], x: pairs, y: groups.map(g => g.lostPerRun[k])
  })), Object.assign({}, common, {
    title: { text: 'Logs lost per run, by hazard' }, barmode: 'stack', yaxis: { title: { text: 'logs per run' } }
  }), config);

  const body = document.querySelector('#table tbody');
  const spread = x => x.median === null ? '-' : x.p10 + ' / ' + x.median + ' / ' + x.p90;
  for (const g of groups) {
    const r = g.results;
    const cells = [label(g), g.best ? g.policy + ' (best ' + g.best + ')' : g.policy, g.runs, r.win, r.lose, r.stalled, r.crashed, pct(g.winRate) + '%',
      pct(g.winRateLow) + '-' + pct(g.winRateHigh) + '%', spread(g.score), spread(g.seconds)];
    const tr = document.createElement('tr');
    for (const c of cells) { const td = document.createElement('td'); td.textContent = c; tr.appendChild(td); }
    body.appendChild(tr);
  }
  // The number of charts drawn, for whoever checks the page without looking at it.
  document.body.dataset.charts = String(document.querySelectorAll('.chart.js-plotly-plot .main-svg').length
    ? [...document.querySelectorAll('.chart')].filter(c => c.querySelector('.main-svg')).length : 0);
})();
</script>
</body>
</html>
)HTML";

}  // namespace

namespace {
// Each page of the report replaces its old self whole: a full disk leaves the last report.
std::string WriteWhole(const fs::path& file, const std::string& text) {
    AtomicWriteOptions how;
    how.onlyOverRegularFile = true;
    // The span only views the bytes of `text`, which the caller keeps alive during the call. The
    // length is passed along, so the content may hold any byte, zeros included.
    FileStatus st = WriteFileAtomically(file.string(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), how);
    // The status is turned into the convention WriteReport uses for its own result: an empty
    // string for success, else the error text.
    return st ? std::string() : st.error;
}
}  // namespace

// Returns an empty string when both files are written, else the first error. The steps run in
// order and stop at the first failure, so a missing library still leaves a new summary.json next
// to whatever index.html was there before.
std::string WriteReport(const std::string& dir, const nlohmann::json& summary, const std::string& contentDir) {
    if (FileStatus st = CreateFolders(dir); !st) return st.error;
    // The file copy is indented by one space a level for people to read and ends in a newline. The
    // copy placed in the page further down uses the compact form.
    if (std::string err = WriteWhole(fs::path(dir) / "summary.json", summary.dump(1) + "\n"); !err.empty()) return err;
    std::string looked;
    const fs::path library = FindLibrary(contentDir, looked);
    // Checked before the page is built, since a page without the library could draw no chart.
    if (library.empty()) return "the plotting library is missing (looked for " + looked + ")";
    // Binary mode brings the library's bytes in unchanged, with no translation of line ends.
    std::ifstream in(library, std::ios::binary);
    std::stringstream code;
    code << in.rdbuf();

    // The template is copied for each report, because the replacements below change the text in
    // place.
    std::string page = kPage;
    const std::string libraryMark = "/*LIBRARY*/", summaryMark = "/*SUMMARY*/";
    // The summary goes in first, and the order matters. The library's mark stands earlier in the
    // page, so its search below stops at the template's own mark whatever the summary contains.
    // The other way round, this search would have to run through the whole library and could stop
    // at the same characters there. If a mark is gone from the template, find() gives npos and
    // replace() throws std::out_of_range. JSON is also a valid JavaScript expression, so the page
    // can assign it directly.
    page.replace(page.find(summaryMark), summaryMark.size(), ForScript(summary.dump()));
    // The library passes through the same escaping as the data, since a closing tag in one of its
    // strings would end the script element just as early.
    page.replace(page.find(libraryMark), libraryMark.size(), ForScript(code.str()));
    // The page is written last, once it is complete in memory, and its error, if there is one,
    // becomes the result of the whole report.
    return WriteWhole(fs::path(dir) / "index.html", page);
}
