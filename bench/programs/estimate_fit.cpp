// Fits the weights of the beam's estimate of the slides still needed (estimateTerms in
// game/solver/solver.h) by least squares on solved positions.
//
//   estimate_fit --labels --out=FILE [--from=1000] [--deals=50] [--beam=256] [--stride=4]
//                [--off=2] [--exact-below=16] [--exact-states=500000] [--seed=S]
//                [--kept=K] [--kept-beam=128] [--kept-weights=FILE]
//   estimate_fit --fit FILE... [--scale=1024] [--weights=OUT] [--holdout=5] [--plain]
//                [--terms=I,J,...] [--fixed=I:C,...] [--blend=PERCENT] [--non-negative]
//
// --labels takes deals from the Kth on (use deals the figures are not measured on), solves each
// with a beam of the given width, and writes a line for every `stride`th position along the
// solution and for `off` positions of the same depth, one random step from the position before
// it or two from the one before that (the kind of layer-mates a beam must tell from the good
// ones): the position's terms and the slides a beam of the same width
// needs from there, solved on its own. Where that is below `exact-below` and the exact solver
// finishes within its states, the proven fewest slides replace it. With --kept, the positions
// are instead K drawn from those a beam of `kept-beam` keeps in every `stride`th layer (the very
// layer-mates its rank must order), labelled the same way.
//
// --fit reads such files, fits the slides still needed less the bound on the terms, on every
// deal but each `holdout`th, and prints the mean absolute error on the held-out deals of the
// bound alone, of the beam's rank (bound and parked balls), and of the fit; then the weights,
// times `scale` and rounded, that solver_bench --weights reads (--plain: the bound and parked
// balls only).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/solver_options.h"
#include "game/solver/position.h"
#include "game/solver/solver.h"

namespace {

using namespace rs::game::solver;

using rs::bench::intOption;
using rs::bench::option;

bool flag(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == name) return true;
    }
    return false;
}

// One random step: maybe a shift first, then a slide. False when no slide can be made.
bool randomStep(Position& p, std::mt19937& random) {
    std::vector<Move> moves = legalMoves(p);
    std::vector<Move> shifts;
    for (const Move& m : moves) {
        if (m.kind == Move::Kind::Shift) shifts.push_back(m);
    }
    if (!shifts.empty() && random() % 2 == 0) {
        apply(p, shifts[random() % shifts.size()]);
        moves = legalMoves(p);
    }
    std::vector<Move> slides;
    for (const Move& m : moves) {
        if (m.kind == Move::Kind::Slide) slides.push_back(m);
    }
    if (slides.empty()) return false;
    apply(p, slides[random() % slides.size()]);
    return true;
}

int slidesOf(const std::vector<Move>& moves) {
    int n = 0;
    for (const Move& m : moves) n += m.kind == Move::Kind::Slide ? 1 : 0;
    return n;
}

int labels(int argc, char** argv) {
    const std::string out(option(argc, argv, "--out"));
    const int from = intOption(argc, argv, "--from", 1000);
    const int deals = intOption(argc, argv, "--deals", 50);
    const int stride = std::max(1, intOption(argc, argv, "--stride", 4));
    const int off = intOption(argc, argv, "--off", 2);
    const int exactBelow = intOption(argc, argv, "--exact-below", 16);
    const auto exactStates =
        static_cast<std::size_t>(intOption(argc, argv, "--exact-states", 500'000));
    std::mt19937 random(static_cast<unsigned>(intOption(argc, argv, "--seed", 1) + from));
    SolveOptions options;
    options.beamWidth = intOption(argc, argv, "--beam", 256);
    options.shorten.states = 0;
    std::FILE* file = std::fopen(out.c_str(), "a");
    if (file == nullptr) {
        std::fprintf(stderr, "estimate_fit: cannot write %s\n", out.c_str());
        return 1;
    }
    const auto write = [&](int kind, int deal, int depth, const Position& p, int remaining) {
        int label = remaining;
        if (remaining < exactBelow) {
            const Solution exact = solveExact(p, exactStates);
            if (exact.found) {
                label = exact.slides;
                kind += 10;
            }
        }
        std::fprintf(file, "%d,%d,%d,%d", kind, deal, depth, label);
        for (const int t : estimateTerms(p)) std::fprintf(file, ",%d", t);
        std::fprintf(file, "\n");
    };
    const auto solvedFrom = [&](const Position& p) {
        const Solution s = solve(p, options);
        return s.found ? s.slides : -1;
    };
    const int kept = intOption(argc, argv, "--kept", 0);
    SolveOptions keeping = options;
    keeping.beamWidth = intOption(argc, argv, "--kept-beam", 128);
    // The beam whose states are kept may rank by an estimate of its own (weights as
    // solver_bench --weights reads them), so that a fit sees the states its own beam keeps.
    const std::string keptWeights(option(argc, argv, "--kept-weights"));
    if (!keptWeights.empty() &&
        !rs::bench::readEstimateWeights(keptWeights, keeping.estimateWeights))
        return 1;
    const auto dealList = firstDeals(from + deals);
    for (int d = from; d < from + deals; ++d) {
        const Position start = Position::fromDeal(dealList[static_cast<std::size_t>(d)]);
        if (kept > 0) {
            // The states a beam itself keeps, a few of every `stride`th layer.
            std::vector<std::pair<int, Position>> states;
            keeping.keptStates = &states;
            solve(start, keeping);
            std::size_t at = 0;
            while (at < states.size()) {
                std::size_t end = at;
                while (end < states.size() && states[end].first == states[at].first) ++end;
                const int layer = states[at].first;
                for (int k = 0; k < kept && layer % stride == 0; ++k) {
                    const Position& p = states[at + random() % (end - at)].second;
                    if (p.solved()) continue;
                    const int r = solvedFrom(p);
                    if (r >= 0) write(3, d, layer, p, r);
                }
                at = end;
            }
            std::fflush(file);
            std::fprintf(stderr, "deal %d: %zu states kept\n", d, states.size());
            continue;
        }
        const Solution s = solve(start, options);
        if (!s.found) continue;
        // The solution's last three positions: a layer's state and its parents'.
        std::array<Position, 3> at{start, start, start};
        int done = 0;
        std::size_t next = 0;
        while (true) {
            if (done % stride == 0 && !at[0].solved()) {
                const int remaining = done == 0 ? s.slides : solvedFrom(at[0]);
                if (remaining >= 0) write(0, d, done, at[0], remaining);
                // Layer-mates: one random step from the parent, two from the grandparent.
                for (int k = 0; k < off && done >= 2; ++k) {
                    const int back = 1 + k % 2;
                    Position aside = at[static_cast<std::size_t>(back)];
                    bool moved = true;
                    for (int n = 0; n < back && moved; ++n) moved = randomStep(aside, random);
                    if (!moved || aside.solved() || aside.shiftFreeKey() == at[0].shiftFreeKey())
                        continue;
                    const int r = solvedFrom(aside);
                    if (r >= 0) write(back, d, done, aside, r);
                }
            }
            // On to the next slide of the solution.
            at[2] = at[1];
            at[1] = at[0];
            while (next < s.moves.size() && s.moves[next].kind == Move::Kind::Shift)
                apply(at[0], s.moves[next++]);
            if (next >= s.moves.size()) break;
            apply(at[0], s.moves[next++]);
            ++done;
        }
        std::fflush(file);
        std::fprintf(stderr, "deal %d: %d slides\n", d, slidesOf(s.moves));
    }
    std::fclose(file);
    return 0;
}

struct Sample {
    int kind = 0;
    int group = 0;
    int depth = 0;
    int label = 0;
    std::array<int, kEstimateTerms> terms{};
};

// Solves (A + ridge) x = b by Gaussian elimination with partial pivoting.
std::vector<double> solveNormal(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t i = 0; i < n; ++i) a[i][i] += 1e-6 * (1 + a[i][i]);
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        }
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        if (std::fabs(a[c][c]) < 1e-12) continue;
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double k = a[r][c] / a[c][c];
            for (std::size_t x = c; x < n; ++x) a[r][x] -= k * a[c][x];
            b[r] -= k * b[c];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::fabs(a[i][i]) < 1e-12 ? 0 : b[i] / a[i][i];
    return x;
}

// Least squares of label - bound on the chosen terms and a constant; the coefficients by term
// (zero for terms not chosen), the constant last.
// Terms whose weight is fixed rather than fitted: (term, coefficient), the bound's counted beyond
// its own 1.
using Fixed = std::vector<std::pair<int, double>>;

std::vector<double> fitOn(const std::vector<const Sample*>& train, const std::vector<int>& chosen,
                          const Fixed& fixed = {}, bool nonNegative = false) {
    const std::size_t n = chosen.size() + 1;
    std::vector<std::vector<double>> a(n, std::vector<double>(n));
    std::vector<double> b(n);
    std::vector<double> x(n);
    for (const Sample* s : train) {
        for (std::size_t i = 0; i < chosen.size(); ++i) x[i] = s->terms[chosen[i]];
        x[n - 1] = 1;
        double y = s->label - s->terms[0];
        for (const auto& [term, c] : fixed) y -= c * s->terms[static_cast<std::size_t>(term)];
        for (std::size_t i = 0; i < n; ++i) {
            b[i] += x[i] * y;
            for (std::size_t j = 0; j < n; ++j) a[i][j] += x[i] * x[j];
        }
    }
    std::vector<double> coef = solveNormal(a, b);
    if (nonNegative) {
        // Coordinate descent on the same normal equations, every term but the bound and the
        // constant held at zero or more: a rank the beam cannot lower by piling up a count.
        for (std::size_t i = 0; i < n; ++i) a[i][i] += 1e-6 * (1 + a[i][i]);
        for (int sweep = 0; sweep < 5000; ++sweep) {
            for (std::size_t i = 0; i < n; ++i) {
                double r = b[i];
                for (std::size_t j = 0; j < n; ++j) {
                    if (j != i) r -= a[i][j] * coef[j];
                }
                coef[i] = a[i][i] > 0 ? r / a[i][i] : 0;
                if (i + 1 < n && chosen[i] != 0) coef[i] = std::max(0.0, coef[i]);
            }
        }
    }
    std::vector<double> out(kEstimateTerms + 1);
    for (std::size_t i = 0; i < chosen.size(); ++i) out[chosen[i]] = coef[i];
    out[kEstimateTerms] = coef[n - 1];
    for (const auto& [term, c] : fixed) out[static_cast<std::size_t>(term)] += c;
    return out;
}

double predict(const Sample& s, const std::vector<double>& coef) {
    double y = s.terms[0] + coef[kEstimateTerms];
    for (int i = 0; i < kEstimateTerms; ++i) y += coef[i] * s.terms[i];
    return y;
}

// Of the pairs of held-out positions of one deal and one depth with different labels, the share
// the estimate orders as their labels are (ties count half): what a beam's rank is for.
double pairOrder(const std::vector<const Sample*>& test, const std::vector<double>& coef) {
    double right = 0;
    long pairs = 0;
    for (std::size_t i = 0; i < test.size(); ++i) {
        for (std::size_t j = i + 1; j < test.size() && test[j]->group == test[i]->group; ++j) {
            if (test[i]->label == test[j]->label) continue;
            const double di = predict(*test[i], coef);
            const double dj = predict(*test[j], coef);
            ++pairs;
            if (di == dj) {
                right += 0.5;
            } else if ((di < dj) == (test[i]->label < test[j]->label)) {
                right += 1;
            }
        }
    }
    return pairs == 0 ? 0 : right / static_cast<double>(pairs);
}

int fit(int argc, char** argv) {
    std::vector<Sample> samples;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).substr(0, 2) == "--") continue;
        std::FILE* in = std::fopen(argv[i], "r");
        if (in == nullptr) {
            std::fprintf(stderr, "estimate_fit: cannot read %s\n", argv[i]);
            return 1;
        }
        char line[1024];
        while (std::fgets(line, sizeof line, in) != nullptr) {
            Sample s;
            char* at = line;
            s.kind = static_cast<int>(std::strtol(at, &at, 10));
            s.group = static_cast<int>(std::strtol(at + 1, &at, 10));
            s.depth = static_cast<int>(std::strtol(at + 1, &at, 10));
            s.label = static_cast<int>(std::strtol(at + 1, &at, 10));
            bool whole = true;
            for (int& t : s.terms) {
                if (*at != ',') whole = false;
                if (!whole) break;
                t = static_cast<int>(std::strtol(at + 1, &at, 10));
            }
            if (whole) samples.push_back(s);
        }
        std::fclose(in);
    }
    const int holdout = std::max(2, intOption(argc, argv, "--holdout", 5));
    std::vector<const Sample*> train;
    std::vector<const Sample*> test;
    for (const Sample& s : samples) (s.group % holdout == 0 ? test : train).push_back(&s);
    std::printf("%zu positions: %zu to fit, %zu held out (deals whose number %% %d is 0)\n",
                samples.size(), train.size(), test.size(), holdout);

    // Groups of one deal and one depth for the pair order (the states one layer of a beam holds).
    std::vector<Sample> regrouped;
    for (const Sample* s : test) {
        Sample r = *s;
        r.group = s->group * 1000 + s->depth;
        regrouped.push_back(r);
    }
    std::sort(regrouped.begin(), regrouped.end(),
              [](const Sample& a, const Sample& b) { return a.group < b.group; });
    std::vector<const Sample*> pairsOf;
    for (const Sample& s : regrouped) pairsOf.push_back(&s);

    const auto report = [&](const char* name, const std::vector<double>& coef) {
        double abs = 0;
        double sq = 0;
        std::array<double, 4> phaseAbs{};
        std::array<int, 4> phaseCount{};
        for (const Sample* s : test) {
            const double e = predict(*s, coef) - s->label;
            abs += std::fabs(e);
            sq += e * e;
            const int phase = s->label < 20 ? 0 : s->label < 40 ? 1 : s->label < 60 ? 2 : 3;
            phaseAbs[phase] += std::fabs(e);
            ++phaseCount[phase];
        }
        const double n = static_cast<double>(std::max<std::size_t>(1, test.size()));
        std::printf("| %s | %.2f | %.2f |", name, abs / n, std::sqrt(sq / n));
        for (int p = 0; p < 4; ++p)
            std::printf(" %.2f |", phaseAbs[p] / std::max(1, phaseCount[p]));
        std::printf(" %.3f |\n", pairOrder(pairsOf, coef));
    };
    std::printf(
        "\n| estimate (held out) | mean abs. error | rms | under 20 | 20-39 | 40-59 | 60+ | pairs "
        "in order |\n|---|---|---|---|---|---|---|---|---|\n");
    report("the bound and a constant", fitOn(train, {}));
    report("the bound scaled", fitOn(train, {0}));
    report("the bound and parked balls (the rank)", fitOn(train, {0, 1}));
    std::vector<int> base;
    for (int i = 0; i < kEstimateTerms / 2; ++i) base.push_back(i);
    report("the counts", fitOn(train, base));
    std::vector<int> all;
    for (int i = 0; i < kEstimateTerms; ++i) all.push_back(i);
    report("the counts and their products with the bound", fitOn(train, all));

    // The weights written: the terms of --terms (all by default) fitted, those of --fixed held
    // ("1:0.75": a parked ball a fixed three quarters), then the fit beyond the beam's own rank
    // scaled by --blend (percent).
    std::vector<int> terms;
    Fixed fixed;
    const std::string termList(option(argc, argv, "--terms"));
    const std::string fixedList(option(argc, argv, "--fixed"));
    for (const char* at = fixedList.c_str(); *at != 0;) {
        char* end = nullptr;
        const int term = static_cast<int>(std::strtol(at, &end, 10));
        const double c = std::strtod(end + 1, &end);
        fixed.emplace_back(term, c);
        at = *end == ',' ? end + 1 : end;
    }
    if (termList.empty()) {
        for (const int t : all) {
            if (std::none_of(fixed.begin(), fixed.end(),
                             [t](const auto& f) { return f.first == t; }))
                terms.push_back(t);
        }
    }
    for (const char* at = termList.c_str(); *at != 0;) {
        char* end = nullptr;
        terms.push_back(static_cast<int>(std::strtol(at, &end, 10)));
        at = *end == ',' ? end + 1 : end;
    }
    std::vector<double> chosen = fitOn(train, terms, fixed, flag(argc, argv, "--non-negative"));
    const double blend = intOption(argc, argv, "--blend", 100) / 100.0;
    std::vector<double> rankCoef(kEstimateTerms + 1);
    rankCoef[1] = 0.75;
    for (std::size_t i = 0; i < chosen.size(); ++i)
        chosen[i] = rankCoef[i] + blend * (chosen[i] - rankCoef[i]);
    report("written", chosen);
    if (flag(argc, argv, "--plain")) chosen = fitOn(train, {0, 1});
    const double scale = intOption(argc, argv, "--scale", 1024);
    std::printf("\ncoefficients (estimate = bound + constant %.3f + sum):", chosen[kEstimateTerms]);
    for (int i = 0; i < kEstimateTerms; ++i) std::printf(" %.4f", chosen[i]);
    std::printf("\n");
    const std::string out(option(argc, argv, "--weights"));
    if (!out.empty()) {
        std::FILE* file = std::fopen(out.c_str(), "w");
        if (file == nullptr) return 1;
        for (int i = 0; i < kEstimateTerms; ++i) {
            const double w = scale * (chosen[i] + (i == 0 ? 1 : 0));
            std::fprintf(file, "%ld\n", std::lround(w));
        }
        std::fclose(file);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (flag(argc, argv, "--labels")) return labels(argc, argv);
    if (flag(argc, argv, "--fit")) return fit(argc, argv);
    std::fprintf(stderr, "usage: estimate_fit --labels --out=FILE ... | --fit FILE...\n");
    return 2;
}
