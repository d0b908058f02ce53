// The simulator's chart: when in the battle players fall, and how hard they are hurt minute by
// minute, one colour per player band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "scene/automation/ChartAxis.h"
#include "scene/automation/Simulator.h"

namespace xh {

namespace {

// The legend, the bars and the damage lines all take their colour from here, which is what ties
// them together by band. The return after the switch covers a value that matches none of the cases
// and draws it in black.
const char* bandColour(PlayerBand b) {
    switch (b) {
        case PlayerBand::Idle:
            return "#888888";
        case PlayerBand::Masher:
            return "#d2691e";
        case PlayerBand::Casual:
            return "#2e8b57";
        case PlayerBand::Skilled:
            return "#1f4e99";
    }
    return "#000";
}

// Maps data values to picture coordinates. SVG's y grows downwards, so Y subtracts from the bottom
// edge. In the falls panel below (x0 70, w 520) with an axis of 900 s, X(600) is 70 + 600 / 900 *
// 520 = 416.7, and Y(0) is 110 + 360 = 470. xMax and yMax are divisors and must not be zero.
struct Panel {
    double x0, y0, w, h, xMax, yMax;
    double X(double v) const { return x0 + v / xMax * w; }
    double Y(double v) const { return y0 + h - v / yMax * h; }
};

// The frame, the title, ticks along both axes and their labels.
void axes(std::ostringstream& svg, const Panel& p, const std::string& title, const std::string& xLabel,
          const std::string& yLabel, double xTick) {
    char buf[512];
    // The whole block has to fit in the 512 bytes. snprintf cuts off what does not, which would
    // leave broken markup, so mind the length when a title or label grows.
    std::snprintf(buf, sizeof buf,
                  "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#fff\" stroke=\"#999\"/>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" font-size=\"15\" fill=\"#222\">%s</text>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" fill=\"#555\" text-anchor=\"middle\">%s</text>\n"
                  "<text transform=\"translate(%.1f,%.1f) rotate(-90)\" font-size=\"12\" fill=\"#555\" "
                  "text-anchor=\"middle\">%s</text>\n",
                  p.x0, p.y0, p.w, p.h, p.x0, p.y0 - 10, title.c_str(), p.x0 + p.w / 2, p.y0 + p.h + 34, xLabel.c_str(),
                  p.x0 - 44, p.y0 + p.h / 2, yLabel.c_str());
    svg << buf;
    const double yStep = niceStep(p.yMax);
    // The callers round yMax up to a multiple of this same step, so the last line lands on the top
    // edge. The small tolerance keeps that line when repeated adding has drifted slightly past
    // yMax.
    for (double v = 0; v <= p.yMax + 1e-9; v += yStep) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#eee\"/>"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#666\" text-anchor=\"end\">%g</text>\n",
                      p.x0, p.Y(v), p.x0 + p.w, p.Y(v), p.x0 - 5, p.Y(v) + 4, v);
        svg << buf;
    }
    for (double v = 0; v <= p.xMax + 1e-9; v += xTick) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999\"/>"
                      "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" fill=\"#666\" text-anchor=\"middle\">%g</text>\n",
                      p.X(v), p.y0 + p.h, p.X(v), p.y0 + p.h + 5, p.X(v), p.y0 + p.h + 18, v);
        svg << buf;
    }
}

}  // namespace

std::string simChart(const SimOptions& o, const std::vector<SimResult>& results) {
    const std::vector<PlayerBand>& bands = o.players;
    const double limit = simLimitSeconds(o);
    const double binSeconds = 30;
    // Rounded up, so a limit that is no multiple of 30 still gets a bin for its tail: 900 s gives
    // 30 bins, 610 s gives 21. The falls panel takes bins * binSeconds as its width, not the
    // limit, to keep bars and axis in line.
    const int bins = static_cast<int>(std::ceil(limit / binSeconds));
    // Falls per bin and band; hurt per minute, summed over the runs still playing that minute.
    std::vector<std::vector<int>> falls(bands.size(), std::vector<int>(static_cast<size_t>(bins), 0));
    std::vector<std::vector<double>> hurt(bands.size()), playing(bands.size());
    std::vector<int> wins(bands.size(), 0);
    const int minutes = static_cast<int>(std::ceil(limit / 60));
    for (size_t b = 0; b < bands.size(); ++b) {
        hurt[b].assign(static_cast<size_t>(minutes), 0);
        playing[b].assign(static_cast<size_t>(minutes), 0);
    }
    // Both maxima start at 1 because they become the panels' yMax: with no falls or no damage, a
    // zero there would be divided by.
    int maxFalls = 1;
    double maxHurt = 1;
    for (const SimResult& r : results) {
        const auto at = std::find(bands.begin(), bands.end(), r.player);
        // A band that is not among the options has no row to add to, so its result is passed over,
        // as are runs that ended in an error.
        if (at == bands.end() || r.outcome == "error") continue;
        const auto b = static_cast<size_t>(at - bands.begin());
        wins[b] += r.outcome == "win";
        for (const auto& [t, cause] : r.figures.falls) {
            // A fall at 95 s goes to bin 3. The clamp puts one at the very limit, such as 900 s
            // with 30 bins, into the last bin instead of past the end.
            const auto i = static_cast<size_t>(std::clamp(static_cast<int>(t / binSeconds), 0, bins - 1));
            maxFalls = std::max(maxFalls, ++falls[b][i]);
        }
        // A run counts for each minute it entered: 130 s of battle counts for minutes 0, 1 and 2,
        // exactly 120 s for 0 and 1. A minute begun weighs as much in the mean as a full one.
        for (int m = 0; m < minutes && m * 60.0 < r.figures.battleSeconds; ++m) {
            const auto mi = static_cast<size_t>(m);
            playing[b][mi] += 1;
            // A run with no entry for this minute still counted as playing above, so it pulls the
            // mean down as a minute without damage.
            if (mi < r.figures.takenByMinute.size()) hurt[b][mi] += static_cast<double>(r.figures.takenByMinute[mi]);
        }
    }
    for (size_t b = 0; b < bands.size(); ++b)
        for (size_t m = 0; m < hurt[b].size(); ++m)
            if (playing[b][m] > 0) maxHurt = std::max(maxHurt, hurt[b][m] / playing[b][m]);

    const int width = 1240, height = 560;
    std::ostringstream svg;
    char buf[512];
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f1\"/>\n"
        << "<text x=\"70\" y=\"34\" font-size=\"22\" fill=\"#222\">玄衡学院: battle " << o.battle << ", " << o.runs
        << " runs per player" << (o.autoAttack ? ", auto-attack on" : "") << "</text>\n";
    // The legend: each band's colour and wins.
    double lx = 70;
    for (size_t b = 0; b < bands.size(); ++b) {
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%.1f\" y=\"50\" width=\"14\" height=\"14\" fill=\"%s\"/>"
                      "<text x=\"%.1f\" y=\"62\" font-size=\"14\" fill=\"#222\">%s: %d of %d won</text>\n",
                      lx, bandColour(bands[b]), lx + 20, bandName(bands[b]), wins[b], o.runs);
        svg << buf;
        lx += 220;
    }

    Panel h{70, 110, 520, 360, bins * binSeconds, static_cast<double>(maxFalls)};
    // Raises the top to a whole number of steps; with a step of 2, a maximum of 7 becomes 8.
    h.yMax = niceStep(h.yMax) * std::ceil(h.yMax / niceStep(h.yMax));
    axes(svg, h, "Falls by battle time (30 s bins; the timer ends at 600 s)", "battle time, s", "falls", 60);
    // With a limit of 600 or less the mark would fall on or beyond the right edge of the panel.
    if (limit > 600) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#b22222\" "
                      "stroke-dasharray=\"5,4\"/>\n",
                      h.X(600), h.y0, h.X(600), h.y0 + h.h);
        svg << buf;
    }
    // The bars of one bin share 80 % of its slot, leaving 10 % free on either side. With 30 bins a
    // slot is 17.3 wide, so four bands get about 3.5 each. The max avoids dividing by zero when
    // there are no players.
    const double slot = h.w / bins, barW = slot * 0.8 / static_cast<double>(std::max<size_t>(bands.size(), 1));
    for (size_t b = 0; b < bands.size(); ++b)
        for (int i = 0; i < bins; ++i) {
            const int n = falls[b][static_cast<size_t>(i)];
            if (!n) continue;
            const double x = h.x0 + i * slot + slot * 0.1 + static_cast<double>(b) * barW;
            std::snprintf(buf, sizeof buf, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n",
                          x, h.Y(n), barW, h.y0 + h.h - h.Y(n), bandColour(bands[b]));
            svg << buf;
        }

    Panel d{680, 110, 520, 360, static_cast<double>(minutes), maxHurt};
    d.yMax = niceStep(d.yMax) * std::ceil(d.yMax / niceStep(d.yMax));
    axes(svg, d, "Damage taken per minute (mean of the runs still playing)", "battle minute", "life lost", 1);
    for (size_t b = 0; b < bands.size(); ++b) {
        std::string points;
        for (size_t m = 0; m < hurt[b].size(); ++m) {
            // A run that counts for a minute also counts for those before it, so a minute with
            // nobody playing can only be followed by more of them. The line therefore ends here
            // and has no gaps.
            if (playing[b][m] <= 0) continue;
            const double v = hurt[b][m] / playing[b][m];
            // Half a minute is added to put the point in the middle of its minute: minute 0 is
            // drawn at 0.5.
            std::snprintf(buf, sizeof buf, "%.1f,%.1f ", d.X(static_cast<double>(m) + 0.5), d.Y(v));
            points += buf;
            std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"%s\"/>\n",
                          d.X(static_cast<double>(m) + 0.5), d.Y(v), bandColour(bands[b]));
            svg << buf;
        }
        svg << "<polyline fill=\"none\" stroke=\"" << bandColour(bands[b]) << "\" stroke-width=\"2\" points=\""
            << points << "\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace xh
